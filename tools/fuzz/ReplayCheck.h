#pragma once
// What must hold for any bytes given to the replay reader: it never crashes, and whatever it
// accepts writes a file that reads back as the same replay and writes the same bytes again.
// Shared by the fuzz target and the test that damages recordings byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pilot/Replay.h"

namespace lh::fuzz {

/// Empty when the reader behaves on `bytes`, else what went wrong.
inline std::string replayBytesProblem(std::string_view bytes) {
    Replay first;
    try {
        first = Replay::decode(bytes);
    } catch (const ReplayError&) {
        return {};  // refused with a message: what the reader is for
    }
    // The file may say a thing more than one way (a whole pixel as a float, a short run in the
    // long form); what the writer makes of it is the one way, and must read as the same replay.
    const std::string written = first.encode();
    Replay again;
    try {
        again = Replay::decode(written);
    } catch (const ReplayError& e) {
        return std::string("an accepted replay, written again, is refused: ") + e.what();
    }
    if (!(again == first)) return "an accepted replay, written again, reads back different";
    if (again.encode() != written) return "an accepted replay written twice gives two files";
    return {};
}

/// The same check of `data` as it is, and with its last 8 bytes made its check sum (FNV-1a of
/// the rest), so that a fuzzer gets past the sum to every part of the file behind it.
inline std::string replayInputProblem(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (std::string p = replayBytesProblem(bytes); !p.empty()) return p;
    if (size < 8) return {};
    std::string sealed(bytes.substr(0, size - 8));
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : sealed) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    for (int i = 0; i < 8; ++i)
        sealed.push_back(static_cast<char>(h >> (8 * i)));
    if (std::string p = replayBytesProblem(sealed); !p.empty()) return "with its check sum made to match: " + p;
    return {};
}

}  // namespace lh::fuzz
