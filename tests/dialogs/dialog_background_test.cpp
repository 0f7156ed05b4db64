// The dialogs' look on each family of system, and their way around a
// missing 3D-controls library, with the dialogs linked into this test and
// the module's resources in the test's own executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/dialog_environment.h"
#include "dialogs/dialogs.h"
#include "tests/dialogs/dialog_driver.h"

namespace {

constexpr int kWidthField = 20001, kHeightField = 20002;

struct SystemCase {
    const char* name;
    bool windows95Family;
    bool version4OrLater;
};

const SystemCase kSystems[] = {
    {"NtFamily", false, true},
    {"Windows95Family", true, true},
    // Before version 4 the dialog wants CTL3D32.DLL, which is not there:
    // it runs without it.
    {"BeforeVersion4", false, false},
};

// What a control's colour message and a background erase did to a device
// context, seen from the user's thread.
struct Painted {
    int backgroundMode;
    COLORREF backgroundColour;
    bool brushInButtonFace;
    COLORREF erasedColour;
};

Painted AskForColours(const DialogUser& user, int control) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(1, 2, 3));
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(user.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(GetDlgItem(user.window(), control))));
    Painted painted{GetBkMode(dc), GetBkColor(dc), false, 0};
    LOGBRUSH drawn{};
    painted.brushInButtonFace = brush != nullptr && GetObjectA(brush, sizeof drawn, &drawn) == sizeof drawn &&
                                drawn.lbColor == GetSysColor(COLOR_BTNFACE);
    SetBkColor(dc, RGB(1, 2, 3));
    SendMessageA(user.window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    painted.erasedColour = GetBkColor(dc);
    DeleteDC(dc);
    return painted;
}

void ExpectLook(const SystemCase& system, const Painted& painted) {
    if (system.windows95Family) {
        EXPECT_EQ(painted.backgroundMode, TRANSPARENT);
        EXPECT_EQ(painted.backgroundColour, GetSysColor(COLOR_BTNFACE));
        EXPECT_TRUE(painted.brushInButtonFace);
        EXPECT_EQ(painted.erasedColour, GetSysColor(COLOR_BTNFACE));
    } else {
        // The system's own colours: the dialog leaves the texts opaque and
        // the background to the system.
        EXPECT_EQ(painted.backgroundMode, OPAQUE);
    }
}

class DialogBackground : public testing::TestWithParam<SystemCase> {
protected:
    void SetUp() override {
        const SystemCase& system = GetParam();
        SetDialogEnvironment({GetModuleHandleW(nullptr), system.windows95Family, system.version4OrLater});
    }
    void TearDown() override { SetDialogEnvironment({}); }
};

TEST_P(DialogBackground, SizeDialogTakesItsSystemsColoursAndStillWorks) {
    Painted painted{};
    DialogDriver driver("Alias|Wavefront", [&painted](const DialogUser& user, std::vector<std::string>&) {
        painted = AskForColours(user, kWidthField);
        user.Type(kWidthField, "320");
        user.Type(kHeightField, "200");
        user.Click(IDOK);
    });
    SizeDialogValues values{1024, 1024, 0, nullptr};
    EXPECT_TRUE(RunSizeDialog(values));
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    EXPECT_EQ(values.width, 320);
    EXPECT_EQ(values.height, 200);
    ExpectLook(GetParam(), painted);
}

TEST_P(DialogBackground, AboutBoxTakesItsSystemsColours) {
    Painted painted{};
    DialogDriver driver("About Alias|Wavefront File Format",
                        [&painted](const DialogUser& user, std::vector<std::string>&) {
                            HWND text = GetWindow(user.window(), GW_CHILD);
                            painted = AskForColours(user, GetDlgCtrlID(text));
                            user.Press(VK_ESCAPE);
                        });
    void* mainWindow = nullptr;
    void* aboutRecord[2] = {&mainWindow, nullptr};
    ShowAboutBox(aboutRecord);
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    ExpectLook(GetParam(), painted);
}

INSTANTIATE_TEST_SUITE_P(OnEachSystem, DialogBackground, testing::ValuesIn(kSystems),
                         [](const testing::TestParamInfo<SystemCase>& info) { return std::string(info.param.name); });

TEST(SizeDialogPlayMode, NeverShowsADialogInPlayModeTwo) {
    SetDialogEnvironment({GetModuleHandleW(nullptr), false, true});
    DialogDriver watch(
        "Alias|Wavefront",
        [](const DialogUser& user, std::vector<std::string>& notes) {
            notes.push_back("the dialog appeared");
            user.Click(IDCANCEL);
        },
        std::chrono::seconds(1));
    SizeDialogValues values{1024, 1024, 2, nullptr};
    EXPECT_FALSE(RunSizeDialog(values));
    EXPECT_EQ(watch.Finish(), std::vector<std::string>{"no dialog titled 'Alias|Wavefront' appeared"});
    EXPECT_EQ(values.width, 1024);
    EXPECT_EQ(values.height, 1024);
    SetDialogEnvironment({});
}

TEST(SizeDialogWithoutDescription, AnswersFalseAndShowsNothing) {
    // A module without the descriptions: the support library gives no template.
    SetDialogEnvironment({GetModuleHandleW(L"kernel32.dll"), false, true});
    SizeDialogValues values{1024, 1024, 0, nullptr};
    EXPECT_FALSE(RunSizeDialog(values));
    void* mainWindow = nullptr;
    void* aboutRecord[2] = {&mainWindow, nullptr};
    ShowAboutBox(aboutRecord);  // returns at once: nothing to show
    SetDialogEnvironment({});
}

}  // namespace
