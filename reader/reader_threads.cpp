#include "reader/reader_threads.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "threads/thread_layer.h"

int ReaderThreads() {
    if (const char* setting = std::getenv("OBJFMT_READER_THREADS")) {
        char* end = nullptr;
        const long threads = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && threads >= 1) {
            return static_cast<int>(std::min<long>(threads, std::numeric_limits<int>::max()));
        }
    }
#ifdef _WIN32
    // Past a few threads the 32-bit build's parse gets no faster and its
    // peak memory grows with each thread's heap: under Wine on 15 cores
    // that other work kept busy, a 1M-triangle parse took a median 406 ms
    // on four threads, 453 on six and 448 on fifteen (seven opens each;
    // 436 against 454 MB at the peak), and 580 on one.
    constexpr int kMostDefaultThreads = 4;
    return std::min(ProcessorCount(), kMostDefaultThreads);
#else
    return ProcessorCount();
#endif
}
