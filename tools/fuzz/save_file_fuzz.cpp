// libFuzzer target for the save file reader: UTF-8 decoding, unscrambling and the JSON parser.
//   lilyhop_fuzz_save tests/fuzz_corpus            (runs until stopped; new finds go into the corpus)
//   lilyhop_fuzz_save -max_total_time=600 -max_len=4096 tests/fuzz_corpus
#include <cstdio>
#include <cstdlib>

#include "SaveFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = lh::fuzz::saveFileInputProblem(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
