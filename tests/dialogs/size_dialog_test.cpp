// The image-size dialog of the shipped module, shown by read start through
// the stand-in host and worked as a user would: typed into, clicked,
// answered with Enter and Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/platform/host/scratch_files.h"

namespace {

constexpr char kTitle[] = "Alias|Wavefront";
constexpr int kWidthField = 20001, kHeightField = 20002;
// Read start's status when the dialog is cancelled.
constexpr int16_t kUserCancelled = -128;

// One thing the user does, or one thing the user looks at.
struct Step {
    // The kind decides which members count: Type and Expect use control and text, Click uses
    // control, Press uses control and key, and ExpectOpen uses none of them.
    enum Kind { Type, Expect, Click, Press, ExpectOpen } kind;
    int control = 0;
    std::string text;  // typed, or expected to be shown
    WPARAM key = 0;
};

Step TypeInto(int field, std::string text) { return {Step::Type, field, std::move(text), 0}; }
Step Shows(int field, std::string text) { return {Step::Expect, field, std::move(text), 0}; }
Step ClickOn(int button) { return {Step::Click, button, {}, 0}; }
// The key goes to the control, not to the dialog window, as it would with the focus in that field.
Step PressIn(WPARAM key, int control) { return {Step::Press, control, {}, key}; }
Step StaysOpen() { return {Step::ExpectOpen, 0, {}, 0}; }

// Carries out the steps in order on the driver's thread. A wrong text is noted and the steps go
// on, so one run can report several mismatches.
void Perform(const DialogUser& user, const std::vector<Step>& steps, std::vector<std::string>& notes) {
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::Type: user.Type(step.control, step.text); break;
            case Step::Click: user.Click(step.control); break;
            case Step::Press: user.Press(step.key, step.control); break;
            case Step::Expect: {
                const std::string shown = user.Shown(step.control);
                if (shown != step.text)
                    notes.push_back("field " + std::to_string(step.control) + " shows '" + shown + "', not '" +
                                    step.text + "'");
                break;
            }
            case Step::ExpectOpen:
                // StillOpen pauses first, which gives a wrongly accepted Enter or OK time to close
                // the dialog.
                if (!user.StillOpen()) {
                    notes.push_back("the dialog closed where it should have stayed open");
                    // The remaining steps would address a window that is gone.
                    return;
                }
                break;
        }
    }
}

// One visit to the dialog and what must be left behind after it.
struct SizeCase {
    const char* name;
    std::vector<Step> steps;
    int16_t status;          // of read start
    int32_t width, height;   // the size block afterwards
};

// A field that a case leaves alone keeps the opening 1024, which is why the empty-height case ends
// at 1024 x 2. Typing -5 shows 0, and OK refuses 0 just as it refuses an empty field, so that case
// goes on to type 7 and ends at 7 x 1024. The cancelled cases type 800 first, to show that typed
// values are dropped.
const SizeCase kCases[] = {
    {"OkWithOneAndOne", {TypeInto(kWidthField, "1"), TypeInto(kHeightField, "1"), ClickOn(IDOK)}, 0, 1, 1},
    {"EnterWith30000",
     {TypeInto(kWidthField, "30000"), TypeInto(kHeightField, "30000"), PressIn(VK_RETURN, kHeightField)},
     0, 30000, 30000},
    {"OkRefusesZero",
     {TypeInto(kWidthField, "0"), ClickOn(IDOK), StaysOpen(), TypeInto(kHeightField, "0"), PressIn(VK_RETURN, kHeightField),
      StaysOpen(), TypeInto(kWidthField, "640"), TypeInto(kHeightField, "480"), ClickOn(IDOK)},
     0, 640, 480},
    {"OkRefusesAnEmptyField",
     {TypeInto(kHeightField, ""), ClickOn(IDOK), StaysOpen(), PressIn(VK_RETURN, kHeightField), StaysOpen(),
      TypeInto(kHeightField, "2"), ClickOn(IDOK)},
     0, 1024, 2},
    {"TypingAbove30000ShowsTheLargestSide",
     {TypeInto(kWidthField, "30001"), Shows(kWidthField, "30000"), TypeInto(kHeightField, "99999"),
      Shows(kHeightField, "30000"), ClickOn(IDOK)},
     0, 30000, 30000},
    {"TypingMinusFiveShowsZero",
     {TypeInto(kWidthField, "-5"), Shows(kWidthField, "0"), ClickOn(IDOK), StaysOpen(), TypeInto(kWidthField, "7"),
      ClickOn(IDOK)},
     0, 7, 1024},
    {"CancelKeepsTheSizeItOpenedWith",
     {Shows(kWidthField, "1024"), Shows(kHeightField, "1024"), TypeInto(kWidthField, "800"),
      TypeInto(kHeightField, "600"), ClickOn(IDCANCEL)},
     kUserCancelled, 1024, 1024},
    {"EscCancels", {TypeInto(kWidthField, "800"), PressIn(VK_ESCAPE, kWidthField)}, kUserCancelled, 1024, 1024},
};

class SizeDialog : public testing::TestWithParam<SizeCase> {};

// Runs the module's calls in a host's order: load, open a document, selector 1, then selector 2,
// which shows the dialog. Afterwards the size is checked in the parameter block and, if confirmed,
// in the host's record as well.
TEST_P(SizeDialog, ReadStartTakesWhatTheUserConfirmed) {
    const SizeCase& c = GetParam();
    standin::SessionOptions options;
    options.layer = standin::LayerMode::Record;
    standin::HostSession session(options);
    std::string reason;
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    ASSERT_TRUE(session.OpenDocument(platform_test::ScratchFile(L"cube.obj", "v 0 0 0\n"), &reason)) << reason;

    ASSERT_EQ(session.Call(1), 0);
    // Has to be started before selector 2, which does not return until the dialog is closed. The
    // captured case outlives the thread, since the driver is joined within this test.
    DialogDriver driver(kTitle, [&c](const DialogUser& user, std::vector<std::string>& notes) {
        Perform(user, c.steps, notes);
    });
    const int16_t status = session.Call(2);
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    EXPECT_TRUE(CentredOnScreen(driver.placement()));

    EXPECT_EQ(status, c.status);
    // Stops here on null, because the next line dereferences the handle.
    ASSERT_NE(session.record().parameterHandle, nullptr);
    // A handle is a pointer to the block's pointer, so one dereference gives the block itself.
    const auto* block = static_cast<const uint8_t*>(*session.record().parameterHandle);
    int32_t width = 0, height = 0;
    // Width sits in bytes 4 to 7 and height in bytes 8 to 11. Copying them out avoids reading an
    // int32_t through a byte pointer.
    std::memcpy(&width, block + 4, 4);
    std::memcpy(&height, block + 8, 4);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // The size was chosen only when the user confirmed it.
    EXPECT_EQ(block[0], c.status == 0 ? 1 : 0);
    // The image's columns and rows are compared for a confirmed size; after a cancel this test
    // makes no claim about them.
    if (c.status == 0) {
        EXPECT_EQ(session.record().imageColumns32, c.width);
        EXPECT_EQ(session.record().imageRows32, c.height);
    }
    // Whatever the host recorded as a fault during the calls fails the test too, even if the
    // status and size are right.
    for (const std::string& fault : session.observed().faults) ADD_FAILURE() << "host fault: " << fault;
}

// The case names become part of the test names, so they must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AsAUserWorksIt, SizeDialog, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
