// The first touch of a fresh block's pages, shared among threads, writes
// nothing but zeros and nothing outside the block, whatever share of the
// block falls to the last thread.
#include "scene/page_touch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "threads/worker_pool.h"

namespace {

TEST(PageTouch, WritesOnlyZerosAndOnlyInsideTheBlock) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    constexpr std::size_t kGuard = 8192;
    constexpr unsigned char kHeld = 0xA5;
    WorkerPool pool(PageTouchThreads());
    // Too small to share; shared by two threads, the second short of its
    // share; shared by four, not starting on a page.
    for (const std::size_t bytes : {kMiB, 2 * kMiB + 123, 16 * kMiB + 5000}) {
        SCOPED_TRACE(bytes);
        std::vector<unsigned char> memory(bytes + 2 * kGuard + 7, kHeld);
        unsigned char* const block = memory.data() + kGuard + 7;
        TouchPages(pool, block, bytes);
        std::size_t zeros = 0;
        for (std::size_t i = 0; i < memory.size(); ++i) {
            const unsigned char* at = memory.data() + i;
            if (at < block || at >= block + bytes) {
                ASSERT_EQ(*at, kHeld) << "written outside the block, at " << at - block;
            } else if (*at != kHeld) {
                ASSERT_EQ(*at, 0) << "at " << at - block;
                ++zeros;
            }
        }
        // A block shared among threads has each of its pages touched.
        if (bytes >= 2 * kMiB && pool.Threads() >= 2) {
            EXPECT_GE(zeros, bytes / 4096);
        }
    }
}

}  // namespace
