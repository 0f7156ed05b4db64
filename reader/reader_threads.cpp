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
    // Past twelve threads the 32-bit build's parse gets no faster under
    // Wine, where the calling thread's reading and joining hold it back,
    // and each thread holds a heap of its own: on 15 cores at a load of 6,
    // the 1M-triangle file parsed in a median 78 ms on ten threads, 72 on
    // twelve and 77 on fifteen (nine opens each, taken in turn), and at a
    // load of 8 in 99 ms on six and 94 on eight, against 133 on the four
    // that this build kept to while the text was passed byte by byte.
    constexpr int kMostDefaultThreads = 12;
    return std::min(ProcessorCount(), kMostDefaultThreads);
#else
    return ProcessorCount();
#endif
}
