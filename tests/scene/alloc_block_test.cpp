// The shipped AllocBlock, which every other suite replaces with one that
// fails on request: this executable links the real one.
#include "scene/alloc_block.h"

#include <gtest/gtest.h>

#include "scene/alloc_block_heap.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Each test runs in a process of its own, so the first call here is the
// heap's first block, whose set-up leaves errno set natively.
TEST(AllocBlock, EverySizeThatFitsGivesAWritableBlockOfItsOwn) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{24}, std::size_t{4096}, std::size_t{1} << 24}) {
        SCOPED_TRACE(size);
        // An error indicator left set by earlier calls is not this allocation's.
        errno = EDOM;
        void* block = AllocBlock(size);
        void* other = AllocBlock(size);
        // An empty block is still a block: null would read as a lack of memory.
        ASSERT_NE(block, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(block, other);
        std::memset(block, 0xA5, size);
        std::memset(other, 0x5A, size);
        if (size > 0) {
            EXPECT_EQ(static_cast<unsigned char*>(block)[size - 1], 0xA5);
            EXPECT_EQ(static_cast<unsigned char*>(other)[0], 0x5A);
        }
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(double), 0u);
        ReleaseBlock(block);
        ReleaseBlock(other);
    }
}

// Sizes no address space holds, as a hostile file's counts make them: the
// answer is null, never an exception or a stop.
TEST(AllocBlock, ImpossibleSizesAnswerNull) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    for (const bool readHeap : {false, true}) {
        std::optional<ThreadReadHeap> heap;
        if (readHeap) heap.emplace();
        for (std::size_t size : {kMax, kMax - 16, kMax / 2 + 1}) {
            SCOPED_TRACE(size);
            void* block = AllocBlock(size);
            EXPECT_EQ(block, nullptr) << (readHeap ? "from a read heap" : "from the default heap");
            ReleaseBlock(block);
        }
    }
}

// What a read leaves in its scene stays when the read's heap goes: blocks
// taken later, on its thread or another, land elsewhere, and any thread may
// release them, while another thread reads with a heap of its own.
TEST(AllocBlock, BlocksOfAReadHeapOutliveItAndAnyThreadReleasesThem) {
    constexpr std::size_t kBlocks = 20000;
    const auto fill = [](std::vector<unsigned char*>& blocks, unsigned char mark) {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            const std::size_t size = 12 + i % 40;
            auto* block = static_cast<unsigned char*>(AllocBlock(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, mark, size);
            blocks.push_back(block);
        }
    };
    const auto intact = [](const std::vector<unsigned char*>& blocks, unsigned char mark) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            for (std::size_t b = 0; b < 12 + i % 40; ++b) {
                if (blocks[i][b] != mark) return false;
            }
        }
        return true;
    };
    std::vector<unsigned char*> read, later, beside;
    std::thread other([&] {
        const ThreadReadHeap heap;
        fill(beside, 0x3C);
    });
    {
        const ThreadReadHeap heap;
        fill(read, 0xA5);
    }
    fill(later, 0x5A);
    other.join();
    EXPECT_TRUE(intact(read, 0xA5));
    EXPECT_TRUE(intact(later, 0x5A));
    EXPECT_TRUE(intact(beside, 0x3C));
    std::thread releasing([&] {
        for (unsigned char* block : read) ReleaseBlock(block);
        for (unsigned char* block : beside) ReleaseBlock(block);
    });
    releasing.join();
    for (unsigned char* block : later) ReleaseBlock(block);
}

}  // namespace
