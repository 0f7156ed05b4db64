// Where CenterWindow puts a window, for each bit of its request.
#include <gtest/gtest.h>

#include "platform/support/description/window_centering.h"

namespace {

using namespace dialog_description;

TEST(WindowCentering, CentresOnTheReferenceAndKeepsOnTheScreen) {
    const Rect screen{0, 0, 1024, 768};
    struct Case {
        const char* what;
        Rect window, reference;
        uint32_t how;
        int32_t x, y;
    };
    // On the screen, (1024 - 200) / 2 is 412 and (768 - 100) / 2 is 334. For the owner off the
    // right edge the centre is (1000, 750), which puts the window at (900, 700); keeping it on the
    // screen limits that to 1024 - 200 = 824 and 768 - 100 = 668. 0xF003 holds the two centring
    // bits but not the 256 in 259.
    const Case cases[] = {
        {"259 on the screen", {10, 20, 210, 120}, screen, 259, 412, 334},
        {"259 on an owner", {0, 0, 100, 50}, {100, 100, 500, 300}, 259, 250, 175},
        {"across only", {10, 20, 110, 70}, {100, 100, 500, 300}, kCenterAcross, 250, 20},
        {"down only", {10, 20, 110, 70}, {100, 100, 500, 300}, kCenterDown, 10, 175},
        {"nothing asked", {10, 20, 110, 70}, {100, 100, 500, 300}, 0, 10, 20},
        {"owner off the right edge, kept", {0, 0, 200, 100}, {900, 700, 1100, 800}, 259, 824, 668},
        {"owner off the right edge, not kept", {0, 0, 200, 100}, {900, 700, 1100, 800}, 3, 900, 700},
        {"owner off the top left, kept", {0, 0, 200, 100}, {-300, -300, -100, -100}, 259, 0, 0},
        {"larger than the screen: its top left stays visible", {0, 0, 2000, 1000}, screen, 259, 0, 0},
        {"kept without centring", {-50, 900, 50, 950}, screen, kKeepOnScreen, 0, 718},
        {"bits it does not know are ignored", {0, 0, 100, 50}, {100, 100, 500, 300}, 0xF003, 250, 175},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a result left unwritten shows up as a failure.
        int32_t x = -1, y = -1;
        CenteredPosition(c.window, c.reference, screen, c.how, x, y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

}  // namespace
