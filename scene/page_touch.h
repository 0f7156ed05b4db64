// Fresh memory costs a fault on the first touch of each of its pages, and
// the faults of one thread come one after the other: the 116 MB of blocks
// that the read back of a million faces copies into took most of their
// time in faults under Wine (the 84 MB faces block about 50 ms, its copy
// 10). Touched on several threads, the faults overlap: 24 ms on four.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "threads/worker_pool.h"

// Fresh blocks this large in all are worth starting threads for: under Wine a
// thread takes about 1.5 ms to start, and one thread faults in 8 MiB in
// about 5 ms.
inline constexpr std::size_t kBlockWorthThreads = std::size_t{8} << 20;

// The threads a pool for touching pages should have, its owner among them.
int PageTouchThreads();

// Fresh blocks whose every page the pool's workers touch, block after block
// in the order they were added, while the owner copies into the blocks
// already touched. Made, used and ended by the pool's owner; it waits for
// the workers when it goes. With a pool of no workers nothing is touched:
// the owner's copy faults the pages in as soon.
class PageTouch {
public:
    static constexpr int kMostBlocks = 16;

    explicit PageTouch(WorkerPool& pool) : pool_(pool) {}
    ~PageTouch();
    PageTouch(const PageTouch&) = delete;
    PageTouch& operator=(const PageTouch&) = delete;

    // Queues the `bytes` bytes at `block`, which hold nothing yet; answers
    // the number that Wait takes, or -1 past kMostBlocks (such a block is
    // left as it is). Before Start.
    int Add(void* block, std::size_t bytes);
    // Hands the blocks to the workers and answers at once.
    void Start();
    // Answers once every page of the block that Add numbered `added` has
    // been touched, touching pages of it and of the blocks before it
    // meanwhile. Any number but one of Add's is no block and is not waited
    // for.
    void Wait(int added);

private:
    struct Queued {
        unsigned char* start = nullptr;
        std::size_t bytes = 0;
        uint32_t firstPiece = 0;
        std::atomic<uint32_t> untouched{0};  // pieces not touched yet
    };
    static void TouchJob(void* touch) noexcept;
    // Touches the next piece not taken yet; false when none is left.
    bool TouchNext();

    WorkerPool& pool_;
    Queued blocks_[kMostBlocks];
    int count_ = 0;
    uint32_t pieces_ = 0;
    std::atomic<uint32_t> nextPiece_{0};
    bool started_ = false;
    PoolJob jobs_[kMostWorkers];
};
