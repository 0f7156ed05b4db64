// objhost with the shipped module: an action recorded by one open replays
// its size into the next without a dialog, play mode 1 asks again, play
// mode 2 never asks, and --about shows the About box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/process/module_path.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/platform/host/objhost_runner.h"
#include "tests/platform/host/scratch_files.h"

namespace {

using platform_test::Outcome;
using platform_test::ReadAll;
using platform_test::RunObjhost;
using platform_test::ScratchFile;
using platform_test::ScratchPath;

constexpr char kSizeDialogTitle[] = "Alias|Wavefront";

// Records an action at 640 x 480 before each test, for the tests to replay with other options.
class RecordedAction : public testing::Test {
protected:
    void SetUp() override {
        // No driver is running yet, so a dialog here would have nobody to answer it; --size
        // supplies the size instead.
        const Outcome recorded =
            RunObjhost({L"--size", L"640x480", L"--layer", L"--record", action_, L"-o", ScratchPath(L"first.png"), model_});
        ASSERT_EQ(recorded.exitCode, 0u) << recorded.err;
        const std::string text = ReadAll(action_);
        // Searches for the key and the two numbers separately, so the check does not depend on how
        // the file is laid out.
        ASSERT_NE(text.find("\"Wdth\""), std::string::npos) << text;
        ASSERT_NE(text.find("640"), std::string::npos) << text;
        ASSERT_NE(text.find("480"), std::string::npos) << text;
    }

    // Both paths are member initializers, so they exist before SetUp uses them. The model is a
    // single triangle.
    const std::wstring model_ = ScratchFile(L"cube.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::wstring action_ = ScratchPath(L"action.json");
};

TEST_F(RecordedAction, ReopensAtTheRecordedSizeWithoutADialog) {
    // A dialog would wait for a user: the driver notes one and cancels it.
    DialogDriver watch(
        kSizeDialogTitle, [](const DialogUser& user, std::vector<std::string>& notes) {
            notes.push_back("the size dialog appeared");
            user.Click(IDCANCEL);
        },
        std::chrono::seconds(3), RunningChild);
    // NoteChild hands the child's identifier to RunningChild; without it the watcher would match
    // no dialog and the test would pass whatever the child showed.
    const Outcome replayed =
        RunObjhost({L"--replay", action_, L"--layer", L"-o", ScratchPath(L"again.png"), model_}, NoteChild);
    EXPECT_EQ(replayed.exitCode, 0u) << replayed.err;
    EXPECT_NE(replayed.out.find("(640 x 480)"), std::string::npos) << replayed.out;
    // Here the driver's complaint is the success: its 3 seconds ran out with no dialog seen.
    // Finish waits for that even if objhost ended sooner.
    EXPECT_EQ(watch.Finish(), std::vector<std::string>{"no dialog titled 'Alias|Wavefront' appeared"});
}

// The recorded 640 x 480 must not appear: in this mode both fields open with 1024. Cancelling then
// has to reach the command line as a failed read start.
TEST_F(RecordedAction, PlayModeOneAsksAgainStartingFrom1024) {
    DialogDriver user(kSizeDialogTitle, [](const DialogUser& dialog, std::vector<std::string>& notes) {
        for (int field : {20001, 20002})
            if (dialog.Shown(field) != "1024") notes.push_back("field shows '" + dialog.Shown(field) + "'");
        dialog.Click(IDCANCEL);
    }, std::chrono::seconds(10), RunningChild);
    const Outcome asked = RunObjhost({L"--replay", action_, L"--play-mode", L"1", L"--layer", L"-o",
                                      ScratchPath(L"asked.png"), model_}, NoteChild);
    // Finish comes after the child has ended, so the notes are complete.
    for (const std::string& note : user.Finish()) ADD_FAILURE() << note;
    EXPECT_EQ(asked.exitCode, 1u);
    EXPECT_EQ(asked.err, "objhost: read start failed: errUserCancelled (-128)\n");
}

// There is no recorded action and no --size, so 1024 x 1024 is the size used when nothing else
// sets one. No driver watches, so a dialog would leave the run waiting.
TEST(PlayModeTwo, OpensAt1024WithoutADialogOrParameters) {
    const std::wstring model = ScratchFile(L"quiet.obj", "v 0 0 0\n");
    const Outcome quiet = RunObjhost({L"--play-mode", L"2", L"--layer", L"-o", ScratchPath(L"quiet.png"), model});
    EXPECT_EQ(quiet.exitCode, 0u) << quiet.err;
    EXPECT_NE(quiet.out.find("(1024 x 1024)"), std::string::npos) << quiet.out;
}

// RunObjhost returns once the box is closed, so the Esc from the driver's thread is what lets this
// test go on.
TEST(ObjhostAbout, ShowsTheAboutBoxUntilTheUserClosesIt) {
    DialogDriver user("About Alias|Wavefront File Format",
                      [](const DialogUser& box, std::vector<std::string>&) { box.Press(VK_ESCAPE); },
                      std::chrono::seconds(10), RunningChild);
    const Outcome about = RunObjhost({L"--about"}, NoteChild);
    for (const std::string& note : user.Finish()) ADD_FAILURE() << note;
    EXPECT_EQ(about.exitCode, 0u) << about.err;
    EXPECT_TRUE(about.err.empty()) << about.err;
}

}  // namespace
