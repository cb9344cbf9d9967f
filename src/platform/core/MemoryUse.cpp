/*
 * Takes a fresh reading on each call and scales it to MiB, giving 0 when the native one fails.
 */
#include "platform/core/MemoryUse.h"

#ifdef __EMSCRIPTEN__
#include <malloc.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

namespace lh {

double memoryInUseMegabytes() {
#ifdef __EMSCRIPTEN__
    const struct mallinfo info = mallinfo();
    return static_cast<double>(info.uordblks) / (1024.0 * 1024.0);
#else
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    long pages = 0, resident = 0;
    // The second number is the resident size in pages: 256 pages of 4096 bytes make 1 MiB.
    int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (read != 2) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#endif
}

}  // namespace lh
