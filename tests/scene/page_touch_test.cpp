// The first touch of fresh blocks' pages, shared among a pool's workers,
// writes nothing but zeros and nothing outside the blocks, whatever share
// of a block falls to its last piece, and a block's wait answers only once
// all of its pages are touched.
#include "scene/page_touch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "threads/worker_pool.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kGuard = 8192;
constexpr unsigned char kHeld = 0xA5;

// A block of `bytes` that starts 7 bytes past a page, between guards.
struct Guarded {
    explicit Guarded(std::size_t size) : bytes(size), memory(size + 2 * kGuard + 7, kHeld) {}
    unsigned char* Block() { return memory.data() + kGuard + 7; }
    // Every page step of the block has been written.
    bool Touched() {
        for (std::size_t at = 0; at < bytes; at += kPage) {
            if (Block()[at] != 0) return false;
        }
        return true;
    }
    std::size_t bytes;
    std::vector<unsigned char> memory;
};

TEST(PageTouch, WritesOnlyZerosAndOnlyInsideTheBlock) {
    WorkerPool pool(4);
    // One piece; a last piece short of its share; many, not starting on a page.
    for (const std::size_t bytes : {kMiB, 2 * kMiB + 123, 16 * kMiB + 5000}) {
        SCOPED_TRACE(bytes);
        Guarded guarded(bytes);
        {
            PageTouch touch(pool);
            const int added = touch.Add(guarded.Block(), bytes);
            touch.Start();
            touch.Wait(added);
            EXPECT_TRUE(guarded.Touched());
        }
        for (std::size_t i = 0; i < guarded.memory.size(); ++i) {
            const unsigned char* at = guarded.memory.data() + i;
            if (at < guarded.Block() || at >= guarded.Block() + bytes) {
                ASSERT_EQ(*at, kHeld) << "written outside the block, at " << at - guarded.Block();
            } else if (*at != kHeld) {
                ASSERT_EQ(*at, 0) << "at " << at - guarded.Block();
            }
        }
    }
}

// Blocks are waited for one at a time, each as soon as its own pages are
// touched; a number that is no block's answers at once.
TEST(PageTouch, EachBlockIsTouchedWhenItsWaitAnswers) {
    WorkerPool pool(4);
    std::vector<Guarded> blocks;
    for (const std::size_t bytes : {3 * kMiB + 17, std::size_t{1}, 5 * kMiB, kMiB}) blocks.emplace_back(bytes);
    PageTouch touch(pool);
    std::vector<int> added;
    for (Guarded& block : blocks) added.push_back(touch.Add(block.Block(), block.bytes));
    touch.Start();
    touch.Wait(-1);
    touch.Wait(static_cast<int>(blocks.size()));
    for (std::size_t i = blocks.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        touch.Wait(added[i]);
        EXPECT_TRUE(blocks[i].Touched());
    }
}

// Without workers the owner's own copy faults the pages in: nothing is touched.
TEST(PageTouch, APoolWithoutWorkersTouchesNothing) {
    WorkerPool pool(1);
    Guarded guarded(2 * kMiB);
    PageTouch touch(pool);
    const int added = touch.Add(guarded.Block(), guarded.bytes);
    touch.Start();
    touch.Wait(added);
    for (const unsigned char byte : guarded.memory) ASSERT_EQ(byte, kHeld);
}

}  // namespace
