// The shipped module's About box, shown for selector 0 through the stand-in
// host and closed as a user closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "tests/dialogs/dialog_driver.h"

namespace {

constexpr char kTitle[] = "About Alias|Wavefront File Format";

struct CloseCase {
    const char* name;
    void (*close)(const DialogUser& user);
};

const CloseCase kCases[] = {
    {"ClickOnItsBackground", [](const DialogUser& user) { user.ClickBackground(); }},
    {"Enter", [](const DialogUser& user) { user.Press(VK_RETURN); }},
    {"Esc", [](const DialogUser& user) { user.Press(VK_ESCAPE); }},
};

class AboutBox : public testing::TestWithParam<CloseCase> {};

TEST_P(AboutBox, ClosesAndLeavesTheHostsStatus) {
    standin::HostSession session;
    std::string reason;
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    const CloseCase& c = GetParam();
    DialogDriver driver(kTitle, [&c](const DialogUser& user, std::vector<std::string>& notes) {
        c.close(user);
        if (!user.WaitClosed()) notes.push_back(std::string("did not close on ") + c.name);
    });
    // Selector 0 on an empty data slot: the box, and the host's status untouched.
    EXPECT_EQ(session.Call(0, 77), 77);
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    EXPECT_TRUE(CentredOnScreen(driver.placement()));
    EXPECT_EQ(session.dataSlot(), 0);
}

INSTANTIATE_TEST_SUITE_P(ClosedBy, AboutBox, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(AboutBoxAfterOtherCalls, IsNotShown) {
    standin::HostSession session;
    std::string reason;
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    ASSERT_EQ(session.Call(1), 0);
    // With globals in the data slot selector 0 goes through the dispatch:
    // no box, and status 0. A box that did appear is closed by the driver.
    DialogDriver driver(
        kTitle, [](const DialogUser& user, std::vector<std::string>& notes) {
            notes.push_back("the box appeared");
            user.Press(VK_ESCAPE);
        },
        std::chrono::seconds(1));
    EXPECT_EQ(session.Call(0, 77), 0);
    EXPECT_EQ(driver.Finish(), std::vector<std::string>{"no dialog titled 'About Alias|Wavefront File Format' appeared"});
}

}  // namespace
