/*
 * Runs tables of values through the two rules for a size field. CorrectedField answers a
 * replacement only for a number outside 0 to 30000, while SizeAccepted wants both sides within 1
 * to 30000. Zero may therefore stand while the user types, yet is refused on OK.
 */
#include <gtest/gtest.h>

#include "dialogs/size_rules.h"

namespace {

TEST(SizeField, IsCorrectedIntoRangeWhileTheUserTypes) {
    struct Case {
        FieldValue typed;
        FieldValue corrected;
    };
    // The lowest value is written as a difference because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {-5, 0},
        {-1, 0},
        {-2147483647 - 1, 0},
        {30001, 30000},
        {300010, 30000},
        {2147483647, 30000},
        // Values that stand, and fields without a number, are left alone:
        // the notification that setting the text sends changes nothing more.
        {0, std::nullopt},
        {1, std::nullopt},
        {1024, std::nullopt},
        {30000, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectedField(c.typed), c.corrected) << (c.typed ? std::to_string(*c.typed) : "no number");
        // A correction must itself stand: 30001 gives 30000, which needs no further change.
        if (const FieldValue corrected = CorrectedField(c.typed)) {
            EXPECT_EQ(CorrectedField(corrected), std::nullopt);
        }
    }
}

TEST(SizeField, OkAcceptsOnlyBothSidesFromOneTo30000) {
    struct Case {
        FieldValue width, height;
        bool accepted;
    };
    const Case cases[] = {
        {1, 1, true},
        {30000, 30000, true},
        {1024, 768, true},
        {0, 1024, false},
        {1024, 0, false},
        {30001, 1024, false},
        {1024, 30001, false},
        {-5, 1024, false},
        {std::nullopt, 1024, false},
        {1024, std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    // In a failure message, -999 stands for a side without a number.
    for (const Case& c : cases)
        EXPECT_EQ(SizeAccepted(c.width, c.height), c.accepted)
            << c.width.value_or(-999) << " x " << c.height.value_or(-999);
}

}  // namespace
