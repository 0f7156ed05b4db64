// PLUGIN.dll's dialogs under Windows: templates from a module's resources,
// run by the system's dialog manager in the real dialog font; the
// library's About procedure driven as a user would; CenterWindow.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "protocol/support_library.h"
#include "tests/platform/support/description/description_module.h"
#include "tests/platform/support/description/descriptions.h"

namespace {

using namespace dialog_description_test;

constexpr uint16_t kAboutId = 16000;
constexpr uint16_t kSizeId = 16001;
constexpr char kAboutTitle[] = "About Alias|Wavefront File Format";

// The count must not exceed the size: the subtraction is unsigned and would wrap to a huge length
// for resize.
std::vector<uint8_t> WithoutLast(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

// The plug-in's two descriptions, and broken ones beside them.
const DescriptionModule& Module() {
    // Built on the first call and then shared by the tests in this file. Instance() can be null,
    // which is why the tests assert on it first and print failure().
    static const DescriptionModule module(
        L"support_dialog_test",
        {
            {kAboutId, DescriptionResource(AboutBoxText())},
            {kSizeId, DescriptionResource(SizeDialogText())},
            {17001, std::vector<uint8_t>(SizeDialogText().begin(), SizeDialogText().end())},  // no prefix, no end
            {17002, WithoutLast(DescriptionResource(SizeDialogText()), 1)},  // no closing zero byte
            {17003, WithoutLast(DescriptionResource(SizeDialogText()), 40)},  // cut short
            {17004, DescriptionResource("dialog(){ group(){ button(); }")},   // unbalanced braces
            {17005, DescriptionResource("dialog(){ button(name: gApplyString); }")},  // unknown variable
        });
    return module;
}

// Null when the library refuses the description. The pointer is borrowed: callers here never free
// it, and must not use it once the dialog service has been closed.
const DLGTEMPLATE* Template(uint16_t id) {
    return static_cast<const DLGTEMPLATE*>(PIDMWinExpressDialog(Module().instance(), id));
}

TEST(ExpressDialog, AnswersATemplateOnlyForAWholeDescription) {
    ASSERT_NE(Module().instance(), nullptr) << Module().failure();
    struct Case {
        HINSTANCE instance;
        int32_t id;
        bool answers;
    };
    // The broken descriptions each fail in one way. 0x10000 + kSizeId is 81537, whose low 16 bits
    // are 16001 again, so a lookup that cut the number to 16 bits would wrongly find the size
    // dialog.
    const Case cases[] = {
        {Module().instance(), kSizeId, true},
        {Module().instance(), kAboutId, true},
        {Module().instance(), 17001, false},
        {Module().instance(), 17002, false},
        {Module().instance(), 17003, false},
        {Module().instance(), 17004, false},
        {Module().instance(), 17005, false},
        {Module().instance(), 999, false},     // no such resource
        {Module().instance(), 0, false},       // no resource number
        {Module().instance(), -1, false},
        {Module().instance(), 0x10000 + kSizeId, false},
        {GetModuleHandleW(nullptr), kSizeId, false},  // a module without descriptions
    };
    for (const Case& c : cases) EXPECT_EQ(PIDMWinExpressDialog(c.instance, c.id) != nullptr, c.answers) << c.id;
}

// What the size dialog showed when it opened, in the dialog's own terms.
struct SizeDialogView {
    std::string title;
    std::string failures;  // one line for each control that breaks a rule
    // Counts direct children of the dialog; stays 0 if WM_INITDIALOG never arrived.
    int controls = 0;
};

// Collects failures as text instead of stopping, so one run of the dialog reports every broken
// rule and the test compares the whole with an empty string.
void Check(SizeDialogView& view, bool ok, const std::string& what) {
    if (!ok) view.failures += what + "\n";
}

// Works in two passes: first the controls looked up by number, then all direct children for fit
// and overlap. The text buffer is reused throughout, so each message must be built before the next
// GetWindowTextA.
void InspectSizeDialog(HWND dialog, SizeDialogView& view) {
    char text[256] = {};
    GetWindowTextA(dialog, text, sizeof text);
    view.title = text;
    struct Wanted {
        int id;
        const char* windowClass;
        const char* text;
    };
    const Wanted wanted[] = {{20001, "Edit", ""}, {20002, "Edit", ""}, {1, "Button", "OK"}, {2, "Button", "Cancel"}};
    for (const Wanted& w : wanted) {
        HWND control = GetDlgItem(dialog, w.id);
        Check(view, control != nullptr, "no control " + std::to_string(w.id));
        // The checks below need a window, so a missing control is recorded once and skipped.
        if (!control) continue;
        char name[64] = {};
        GetClassNameA(control, name, sizeof name);
        Check(view, lstrcmpiA(name, w.windowClass) == 0, std::to_string(w.id) + " is a " + name);
        GetWindowTextA(control, text, sizeof text);
        Check(view, std::string(text) == w.text, std::to_string(w.id) + " reads " + text);
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        Check(view, (style & WS_TABSTOP) != 0, std::to_string(w.id) + " is no tab stop");
        // The button type is a number in the low style bits, not a set of flags, so it is masked
        // and compared whole. BS_AUTOCHECKBOX is 3 and would pass a plain test for bit 1.
        if (w.id == 1) Check(view, (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON, "OK is not the default button");
    }

    // Every control's text fits it in the font the dialog manager gave it,
    // and no two controls cover the same pixel of the client area.
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<RECT> rects;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates. The rectangle is converted as two points,
        // top left and bottom right, so that it can be compared with the client area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const int length = GetWindowTextA(child, text, sizeof text);
        HDC dc = GetDC(child);
        // A fresh device context holds the system font, so the control's own font must be selected
        // before measuring or the width would be that of other letters.
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32A(dc, text, length, &extent);
        SelectObject(dc, previous);
        ReleaseDC(child, dc);
        Check(view, extent.cx <= r.right - r.left, std::string("'") + text + "' does not fit its control");
        Check(view, r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom,
              std::string("'") + text + "' leaves the client area");
        // Only the controls already visited are compared, so each pair is tested once: 45 pairs
        // for 10 controls. Rectangles that merely share an edge do not intersect.
        for (const RECT& other : rects) {
            RECT both{};
            Check(view, !IntersectRect(&both, &r, &other), std::string("'") + text + "' overlaps another control");
        }
        rects.push_back(r);
    }
    view.controls = static_cast<int>(rects.size());
}

// The view's address arrives as lParam with WM_INITDIALOG alone; for other messages lParam means
// something else and must not be cast.
INT_PTR CALLBACK InspectingProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InspectSizeDialog(dialog, *reinterpret_cast<SizeDialogView*>(lParam));
        // Close from the modal loop, once the dialog is up and running.
        SetTimer(dialog, 1, 10, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER) {
        // A timer repeats until it is killed.
        KillTimer(dialog, 1);
        // 42 becomes the result of DialogBoxIndirectParamA. It differs from the 0 and -1 of a
        // failed call and from IDOK and IDCANCEL, so it proves that the dialog ended here.
        EndDialog(dialog, 42);
        return TRUE;
    }
    return FALSE;
}

TEST(ExpressDialog, TheSizeDialogRunsWithTheControlsItsProcedureNeeds) {
    ASSERT_NE(Module().instance(), nullptr) << Module().failure();
    const auto* dialogTemplate = Template(kSizeId);
    ASSERT_NE(dialogTemplate, nullptr);
    SizeDialogView view;
    // The call returns only after the dialog has closed, so the local view outlives every use of
    // its address and is complete when the checks below read it.
    const INT_PTR result = DialogBoxIndirectParamA(Module().instance(), dialogTemplate, nullptr, InspectingProc,
                                                   reinterpret_cast<LPARAM>(&view));
    ASSERT_EQ(result, 42) << "error " << GetLastError();
    EXPECT_EQ(view.title, "Alias|Wavefront");
    EXPECT_EQ(view.controls, 10);
    EXPECT_EQ(view.failures, "");
}

TEST(ExpressDialog, TemplatesStayUsableUntilTheDialogServiceCloses) {
    ASSERT_NE(Module().instance(), nullptr) << Module().failure();
    // Just a non-null address to pass as the services.
    const int services = 0;
    ASSERT_EQ(InitializePIExpressDialogs(&services), 0);
    const DLGTEMPLATE* about = Template(kAboutId);
    const DLGTEMPLATE* size = Template(kSizeId);
    ASSERT_NE(about, nullptr);
    ASSERT_NE(size, nullptr);
    // The first is still whole after the second was built.
    SizeDialogView view;
    EXPECT_EQ(DialogBoxIndirectParamA(Module().instance(), size, nullptr, InspectingProc,
                                      reinterpret_cast<LPARAM>(&view)),
              42);
    EXPECT_EQ(about->cdit, 5);
    EXPECT_EQ(size->cdit, 10);
    // From here on about and size must not be read; the next template is requested anew.
    DeinitializePIExpressDialogs(&services);
    // Built afresh after the service closed.
    const DLGTEMPLATE* again = Template(kAboutId);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cdit, 5);
}

// The primary monitor's area without the taskbar and docked bars.
RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// The dialog call blocks this thread until the box closes, so a second thread plays the user: it
// waits for the box, notes its place, posts one action and watches the box go.
TEST(AboutProcedure, ClosesOnAClickEnterAndEscCentredOnTheScreen) {
    ASSERT_NE(Module().instance(), nullptr) << Module().failure();
    struct Action {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Action actions[] = {
        {"a click on the background", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)},
        {"Enter", WM_KEYDOWN, VK_RETURN, 1},
        {"Esc", WM_KEYDOWN, VK_ESCAPE, 1},
    };
    const RECT work = WorkArea();
    for (const Action& action : actions) {
        const DLGTEMPLATE* about = Template(kAboutId);
        ASSERT_NE(about, nullptr);
        // Both flags are atomic because two threads touch them. The plain rectangle is written by
        // the user thread and read only after join.
        std::atomic<bool> found{false}, closed{false};
        RECT shown{};
        std::thread user([&] {
            HWND box = nullptr;
            // At most 500 waits of 10 ms, about five seconds.
            for (int i = 0; i < 500 && !box; ++i) {
                box = FindWindowA("#32770", kAboutTitle);
                // The window exists before it is shown, and its place may still change until then,
                // so a hidden box counts as not found yet.
                if (box && !IsWindowVisible(box)) box = nullptr;
                if (!box) Sleep(10);
            }
            if (!box) return;
            found = true;
            GetWindowRect(box, &shown);
            // Posted, not sent: the message goes through the dialog's own modal loop as real input
            // would.
            PostMessageA(box, action.message, action.wParam, action.lParam);
            for (int i = 0; i < 500 && !closed; ++i) {
                closed = !IsWindow(box);
                if (!closed) Sleep(10);
            }
            // Let the test end even when the action did nothing.
            if (!closed) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR result = DialogBoxIndirectParamA(Module().instance(), about, nullptr,
                                                       reinterpret_cast<DLGPROC>(AboutDlgProc), 0);
        // Must come before the assertion on found: leaving the scope with a joinable thread would
        // terminate the program.
        user.join();
        EXPECT_EQ(result, 0) << action.what;
        ASSERT_TRUE(found) << action.what;
        EXPECT_TRUE(closed) << action.what;
        // Left plus right is twice the centre, which avoids halving. The tolerance of 1 covers an
        // odd remainder: a box 301 wide at 361 on a 1024 wide area sums to 1023.
        EXPECT_NEAR(shown.left + shown.right, work.left + work.right, 1) << action.what;
        EXPECT_NEAR(shown.top + shown.bottom, work.top + work.bottom, 1) << action.what;
    }
}

TEST(CenterWindow, OnAVisibleOwnerElseOnTheScreenAndKeptOnIt) {
    const RECT work = WorkArea();
    const int cx = (work.left + work.right) / 2, cy = (work.top + work.bottom) / 2;
    struct Case {
        const char* what;
        bool owner, ownerVisible, child;
        RECT ownerRect;  // left, top, right, bottom
        int32_t how;
        POINT expected;  // where the 200 by 100 window's top left lands on the screen
    };
    // The owner's centre is (300, 200); less half of 200 by 100 that gives (200, 150). For the
    // owner at the corner, plain centring would give right - 50 and bottom - 10, so the window is
    // pulled back until its far edges meet the work area's. In the request, 1 centres across, 2
    // down, and 259 is both plus 256, which keeps the window on the screen.
    const Case cases[] = {
        {"on its owner", true, true, false, {100, 100, 500, 300}, 259, {200, 150}},
        {"across only", true, true, false, {100, 100, 500, 300}, 1, {200, 0}},
        {"down only", true, true, false, {100, 100, 500, 300}, 2, {0, 150}},
        {"on an owner at the corner, kept on the screen", true, true, false,
         {work.right - 150, work.bottom - 60, work.right + 250, work.bottom + 140}, 259,
         {work.right - 200, work.bottom - 100}},
        {"a hidden owner: on the screen", true, false, false, {100, 100, 500, 300}, 259, {cx - 100, cy - 50}},
        {"no owner: on the screen", false, false, false, {}, 259, {cx - 100, cy - 50}},
        {"a child window on its parent", true, true, true, {100, 100, 500, 300}, 259, {200, 150}},
    };
    for (const Case& c : cases) {
        HWND owner = nullptr;
        if (c.owner) {
            owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, c.ownerRect.left, c.ownerRect.top,
                                    c.ownerRect.right - c.ownerRect.left, c.ownerRect.bottom - c.ownerRect.top,
                                    nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(owner, nullptr) << c.what;
            // Shown without activation: Wine waits seconds for a window
            // manager to release an active window that closes.
            if (c.ownerVisible) ShowWindow(owner, SW_SHOWNOACTIVATE);
        }
        // The owner handle is the parent for WS_CHILD and the owner for WS_POPUP. A child is
        // positioned relative to its parent, yet GetWindowRect reports screen coordinates, so both
        // kinds expect the same point.
        HWND window = CreateWindowExA(0, "STATIC", "window", c.child ? WS_CHILD : WS_POPUP, 0, 0, 200, 100, owner,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << c.what;
        EXPECT_TRUE(CenterWindow(window, c.how)) << c.what;
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_EQ(r.left, c.expected.x) << c.what;
        EXPECT_EQ(r.top, c.expected.y) << c.what;
        EXPECT_EQ(r.right - r.left, 200) << c.what;
        // The window goes first, because destroying an owner or parent also destroys its windows
        // and would leave this handle dead.
        DestroyWindow(window);
        if (owner) DestroyWindow(owner);
    }
    EXPECT_FALSE(CenterWindow(nullptr, 259));
}

}  // namespace
