// libFuzzer target for the replay reader: every bound of the file, and encode -> decode -> encode.
//   lilyhop_fuzz_replay -max_total_time=600 -max_len=65536 CORPUS_DIR
// A few recordings make a good start for the corpus (build/lilyhop --headless --autoplay
// --frames 2000 --record CORPUS_DIR/run.replay).
#include <cstdio>
#include <cstdlib>

#include "ReplayCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = lh::fuzz::replayInputProblem(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
