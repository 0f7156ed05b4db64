// The shipped AllocBlock, which every other suite replaces with one that
// fails on request: this executable links the real one.
#include "scene/alloc_block.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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
    for (std::size_t size : {kMax, kMax - 16, kMax / 2 + 1}) {
        SCOPED_TRACE(size);
        void* block = AllocBlock(size);
        EXPECT_EQ(block, nullptr);
        ReleaseBlock(block);
    }
}

}  // namespace
