// The scene's growable array: its growth keeps every entry, every size is
// checked, and a growth that memory refuses leaves the array as it was.
#include <gtest/gtest.h>

#include <cstdint>

#include "scene/alloc_block.h"
#include "scene/growable_array.h"
#include "tests/common/failing_alloc.h"

namespace {

// So large that kMostArrayEntries of it overflow the address space.
struct Huge {
    uint8_t bytes[std::size_t{1} << (sizeof(std::size_t) == 8 ? 34 : 2)];
};

// An array laid over three places of the test's own, as over a record's.
class GrowableArrayTest : public testing::Test {
protected:
    ~GrowableArrayTest() override { ReleaseBlock(items); }

    int32_t* items = nullptr;
    int32_t count = 0;
    int32_t room = 0;
    GrowableArray<int32_t> array{items, count, room};
};

TEST(GrowableArray, AllocArrayRefusesCountsOutsideTheArraysRange) {
    struct Case {
        int64_t count;
        bool allocated;
    };
    const Case cases[] = {{-1, false}, {0, true}, {3, true}, {kMostArrayEntries + 1, false}, {INT64_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        int32_t* array = AllocArray<int32_t>(c.count);
        EXPECT_EQ(array != nullptr, c.allocated);
        ReleaseBlock(array);
    }
    // A count in range whose block would not fit the address space.
    EXPECT_EQ(AllocArray<Huge>(kMostArrayEntries), nullptr);

    int32_t* zeroed = AllocZeroedArray<int32_t>(5);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(zeroed[i], 0);
    ReleaseBlock(zeroed);
}

TEST_F(GrowableArrayTest, AppendStartsAtEightDoublesAndKeepsEveryEntry) {
    const struct {
        int32_t appended;
        int32_t room;
    } steps[] = {{1, 8}, {8, 8}, {9, 16}, {17, 32}, {100, 128}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.appended);
        while (count < step.appended) ASSERT_TRUE(array.Append(count * 3));
        EXPECT_EQ(room, step.room);
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(items[i], i * 3) << i;
    }
    array.Clear();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(room, 128);
}

TEST(GrowableArray, OwnedArrayReleasesItsBlockAndCountsWhatItHolds) {
    OwnedArray<const char*> owned;
    EXPECT_EQ(owned.Items(), nullptr);
    for (const char* text : {"a", "b", "c"}) ASSERT_TRUE(owned.Grow().Append(text));
    ASSERT_EQ(owned.Count(), 3);
    EXPECT_STREQ(owned.Items()[2], "c");
}

TEST_F(GrowableArrayTest, ReserveGivesExactlyTheRoomAskedAndNeverShrinks) {
    ASSERT_TRUE(array.Reserve(5));
    EXPECT_EQ(room, 5);
    for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(array.Append(i));
    int32_t* const full = items;
    EXPECT_FALSE(array.HasRoom());

    ASSERT_TRUE(array.Reserve(3));
    EXPECT_EQ(items, full);
    EXPECT_EQ(room, 5);
    ASSERT_TRUE(array.Reserve(7));
    EXPECT_EQ(room, 7);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(items[i], i);
    EXPECT_FALSE(array.Reserve(kMostArrayEntries + 1));
    EXPECT_EQ(room, 7);
}

TEST_F(GrowableArrayTest, GrowthThatMemoryRefusesLeavesTheArrayAsItWas) {
    for (int32_t i = 0; i < 8; ++i) ASSERT_TRUE(array.Append(i));
    int32_t* const before = items;

    failing_alloc::FailAfter(0);
    EXPECT_FALSE(array.Append(8));
    EXPECT_FALSE(array.Reserve(20));
    failing_alloc::Reset();
    EXPECT_EQ(items, before);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(room, 8);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(items[i], i);

    EXPECT_TRUE(array.Append(8));
    EXPECT_EQ(count, 9);
}

}  // namespace
