/*
 * Passes packed version numbers to ClassifyOsVersion and compares all three flags, with the packed
 * value printed in hex on a mismatch.
 */
#include <gtest/gtest.h>

#include "entry/module_state.h"

namespace {

struct VersionCase {
    // Laid out as GetVersion returns it: major in the low byte, minor in the next. 0x04213303
    // holds 0x03 and 0x33, hence 3.51.
    uint32_t packed;
    bool windows95Family, win32s, version4OrLater;
};

TEST(OsVersion, ClassifiesBothFamilies) {
    const VersionCase cases[] = {
        {0x0A280105u, false, false, true},   // NT family, 5.1
        {0x00000A06u, false, false, true},   // NT family, 6.10
        {0x04213303u, false, false, false},  // NT family, 3.51
        {0xC0000004u, true, false, true},    // other family, 4.0
        {0x80000003u, false, true, false},   // other family, 3.x
    };
    for (const VersionCase& c : cases) {
        const OsFlags flags = ClassifyOsVersion(c.packed);
        EXPECT_EQ(flags.windows95Family, c.windows95Family) << std::hex << c.packed;
        EXPECT_EQ(flags.win32s, c.win32s) << std::hex << c.packed;
        EXPECT_EQ(flags.version4OrLater, c.version4OrLater) << std::hex << c.packed;
    }
}

}  // namespace
