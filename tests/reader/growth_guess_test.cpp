/*
 * Checks the room GrowthGuess suggests for an array from its count and the stretch of file read so
 * far, where 0 leaves the array to plain doubling.
 */
#include "reader/growth_guess.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(GrowthGuess, RoomForWhatTheRestOfTheFileHoldsAtTheRateSoFar) {
    constexpr int64_t kMB = 1 << 20;
    // In the second case 10000 items came from 1 MB and 1 MB remains, so 20000 are expected, and a
    // sixteenth more makes 21250.
    const struct {
        const char* what;
        int32_t count;
        int64_t firstOffset, offset, fileSize;
        int32_t room;
    } cases[] = {
        {"a small array doubles", 4095, 0, 1 * kMB, 100 * kMB, 0},
        {"a tenth of the rest to come, and a sixteenth more", 10000, 10 * kMB, 11 * kMB, 12 * kMB, 21250},
        {"at most sixteen times as many", 10000, 0, 1 * kMB, 100 * kMB, 160000},
        {"no more than doubling gives", 10000, 0, 10 * kMB, 11 * kMB, 0},
        {"a file of unknown size", 10000, 0, 1 * kMB, 0, 0},
        {"a file that grew while it was read", 10000, 0, 2 * kMB, 1 * kMB, 0},
        {"within the largest count", std::numeric_limits<int32_t>::max() / 4, 0, 1, 4 * kMB,
         std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GrowthGuess(c.count, c.firstOffset, c.offset, c.fileSize), c.room) << c.what;
    }
}

}  // namespace
