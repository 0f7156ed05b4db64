// Works a dialog as a user would, from a thread of its own while the host's
// thread sits in the dialog's modal loop: it types into fields, clicks,
// presses keys and reads what the fields show. Nothing here asserts; the
// driver notes what it saw and the test checks that afterwards.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class DialogUser {
public:
    explicit DialogUser(HWND dialog) : dialog_(dialog) {}

    HWND window() const { return dialog_; }
    // Replaces the field's text key by key, as typing over a selection does.
    void Type(int field, const std::string& text) const;
    std::string Shown(int field) const;
    void Click(int button) const;
    // A key pressed while `control` (or the dialog, with 0) has the focus.
    void Press(WPARAM key, int control = 0) const;
    // A click on the dialog's own background, away from every control.
    void ClickBackground() const;
    // Whether the dialog is still up after giving it a moment to close.
    bool StillOpen() const;
    // Waits for the dialog to go; false when it stays.
    bool WaitClosed() const;

private:
    HWND dialog_;
};

// Which process's dialog a driver works: other tests may show dialogs of
// the same title on the display at the same time.
using DialogOwner = std::function<bool(DWORD processId)>;
// This test process.
bool ThisProcess(DWORD processId);
// The objhost.exe that the test runs now (see NoteChild).
bool RunningChild(DWORD processId);
// Passed to RunObjhost: records the child's process identifier.
void NoteChild(DWORD processId);

// Waits on its own thread (up to `patience`) for a top-level dialog with
// this title, shown by `owner`, then runs `work` with it. When the work is done the dialog must have closed; if it
// has not, the driver closes it (so the test fails instead of hanging) and
// notes so.
class DialogDriver {
public:
    DialogDriver(std::string title, std::function<void(const DialogUser&, std::vector<std::string>& notes)> work,
                 std::chrono::milliseconds patience = std::chrono::seconds(10), DialogOwner owner = ThisProcess);
    // Joins the thread.
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Waits for the driver to finish; its notes, empty when all went as
    // the work expected.
    const std::vector<std::string>& Finish();
    // Where the dialog stood on the screen when it was found.
    RECT placement() const { return placement_; }

private:
    std::vector<std::string> notes_;
    RECT placement_{};
    std::thread thread_;
};

// The screen's work area centre against a window's: true when they agree
// within a pixel or two of rounding.
bool CentredOnScreen(const RECT& window);
