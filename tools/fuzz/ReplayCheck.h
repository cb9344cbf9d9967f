#pragma once
// What must hold for any bytes given to the replay reader: it never crashes, and whatever it
// accepts writes a file that reads back as the same replay and writes the same bytes again.
// Shared by the fuzz target and the test that damages recordings byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Replay.h"

namespace lh::fuzz {

/// Empty when the reader behaves on `data`, else what went wrong.
inline std::string replayInputProblem(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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

}  // namespace lh::fuzz
