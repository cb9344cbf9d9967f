#pragma once
// What must hold for any bytes given to the save file reader: it never crashes, and whatever it
// accepts writes back into a file that reads as the same record. Shared by the fuzz target and
// the test that replays its corpus.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BuildSettings.h"
#include "state/SaveObject.h"
#include "state/SecureHelper.h"

namespace lh::fuzz {

/// The same record after a second trip through the writer and the reader, or a description of
/// what went wrong.
inline std::string rewriteProblem(const SaveObject& record, const char* layer) {
    const std::string json = record.toJson();
    for (unsigned char c : json)
        if (c >= 0x80) return std::string(layer) + ": the JSON text of an accepted record is not ASCII";
    const std::optional<std::string> bytes = record.toSaveFile(build::saveKey);
    if (!bytes) return std::string(layer) + ": an accepted record cannot be written";
    std::string error;
    const auto again = SaveObject::fromSaveFile(*bytes, build::saveKey, &error);
    if (!again) return std::string(layer) + ": a written record does not read back: " + error;
    if (!(*again == record)) return std::string(layer) + ": a written record reads back different";
    return {};
}

/// Empty when the reader behaves on `data`, taken both as the bytes of a save file and as plain
/// JSON text (so the fuzzer reaches the parser without having to learn the scrambling).
inline std::string saveFileInputProblem(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto record = SaveObject::fromSaveFile(bytes, build::saveKey)) {
        if (std::string p = rewriteProblem(*record, "file"); !p.empty()) return p;
    }
    if (auto record = SaveObject::fromJson(bytes)) {
        if (std::string p = rewriteProblem(*record, "json"); !p.empty()) return p;
    }
    if (auto units = SecureHelper::fromUtf8(bytes)) {
        // The UTF-8 layer must give back exactly the bytes it read.
        const std::optional<std::string> back = SecureHelper::toUtf8(*units);
        if (!back || *back != bytes) return "utf-8: decoded text does not encode back to the same bytes";
    }
    return {};
}

}  // namespace lh::fuzz
