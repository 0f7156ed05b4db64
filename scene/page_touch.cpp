#include "scene/page_touch.h"

#include <algorithm>

#include "threads/thread_layer.h"

namespace {

// A thread costs about 1.5 ms to start under Wine: each takes at least this
// much, whose faults cost several times that.
constexpr std::size_t kLeastPerThread = std::size_t{4} << 20;
constexpr int kMostThreads = 4;
// The smallest page of the systems the plug-in runs on.
constexpr std::size_t kPageBytes = 4096;

struct Part {
    unsigned char* start;
    std::size_t bytes;
};

void TouchPart(void* argument) {
    const Part& part = *static_cast<const Part*>(argument);
    for (std::size_t at = 0; at < part.bytes; at += kPageBytes) part.start[at] = 0;
}

}  // namespace

void TouchPages(void* block, std::size_t bytes) {
    const int threads = static_cast<int>(
        std::min<std::size_t>({bytes / kLeastPerThread, kMostThreads, static_cast<std::size_t>(ProcessorCount())}));
    if (threads < 2) return;
    const std::size_t share = (bytes / threads + kPageBytes - 1) / kPageBytes * kPageBytes;
    Part parts[kMostThreads];
    ThreadRun runs[kMostThreads];
    bool started[kMostThreads] = {};
    for (int i = 0; i < threads; ++i) {
        const std::size_t from = std::min(bytes, share * i);
        parts[i] = {static_cast<unsigned char*>(block) + from, std::min(bytes - from, share)};
        if (i > 0) started[i] = StartThread(runs[i], TouchPart, &parts[i]);
    }
    TouchPart(&parts[0]);
    for (int i = 1; i < threads; ++i) {
        if (started[i]) JoinThread(runs[i]);
    }
}
