#include "scene/page_touch.h"

#include <algorithm>

#include "threads/thread_layer.h"
#include "threads/worker_pool.h"

namespace {

// With its threads started, a share costs the pool next to nothing: a
// share is the least that the faults of one more thread pay for.
constexpr std::size_t kLeastPerThread = std::size_t{1} << 20;
// Under Wine, on a machine of 15 cores with others at work, the read back
// of a million faces touched its 116 MB in 24 ms on four threads, 17 on
// seven or eight, and no less on twelve.
constexpr int kMostThreads = 8;
// The smallest page of the systems the plug-in runs on.
constexpr std::size_t kPageBytes = 4096;

}  // namespace

int PageTouchThreads() { return std::min(kMostThreads, ProcessorCount()); }

void TouchPages(WorkerPool& pool, void* block, std::size_t bytes) {
    const int threads =
        static_cast<int>(std::min<std::size_t>(bytes / kLeastPerThread, static_cast<std::size_t>(pool.Threads())));
    if (threads < 2) return;
    const std::size_t share = (bytes / threads + kPageBytes - 1) / kPageBytes * kPageBytes;
    pool.Run(static_cast<uint32_t>(threads), [&](uint32_t part, int) {
        const std::size_t from = std::min(bytes, share * part);
        unsigned char* start = static_cast<unsigned char*>(block) + from;
        const std::size_t partBytes = std::min(bytes - from, share);
        for (std::size_t at = 0; at < partBytes; at += kPageBytes) start[at] = 0;
    });
}
