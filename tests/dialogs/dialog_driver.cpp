/*
 * Finds a dialog by title and owning process, then works it with window messages from a second
 * thread while another thread or process sits in its modal loop. DialogDriver's thread waits for
 * the window, records its place, runs the test's work through a DialogUser and makes sure that the
 * dialog ends. Notes and placement belong to that thread until it is joined, so a test calls
 * Finish before it reads them. For a dialog of a child process, NoteChild has to record the child
 * before RunningChild can match it.
 */
#include "tests/dialogs/dialog_driver.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

// Atomic because the driver's thread polls it while the test's side stores it; 0 means that no
// child is noted yet.
std::atomic<DWORD> runningChild{0};

constexpr auto kPatience = std::chrono::seconds(10);
constexpr DWORD kStep = 20;

HWND FindOwnedDialog(const std::string& title, const DialogOwner& owner) {
    // Each search resumes after the last hit, so a dialog of the same title from another process
    // is passed over instead of hiding the wanted one. "#32770" is the system's window class for
    // dialogs.
    for (HWND found = nullptr; (found = FindWindowExA(nullptr, found, "#32770", title.c_str())) != nullptr;) {
        DWORD process = 0;
        GetWindowThreadProcessId(found, &process);
        if (owner(process) && IsWindowVisible(found)) return found;
    }
    return nullptr;
}

HWND WaitForDialog(const std::string& title, std::chrono::milliseconds patience, const DialogOwner& owner) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
        if (HWND found = FindOwnedDialog(title, owner)) return found;
        Sleep(kStep);
    }
    return nullptr;
}

}  // namespace

bool ThisProcess(DWORD processId) { return processId == GetCurrentProcessId(); }

bool RunningChild(DWORD processId) { return processId != 0 && processId == runningChild.load(); }

void NoteChild(DWORD processId) { runningChild.store(processId); }

void DialogUser::Type(int field, const std::string& text) const {
    HWND edit = GetDlgItem(dialog_, field);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Backspace over the selection empties the field, as a user would.
    SendMessageA(edit, WM_CHAR, VK_BACK, 1);
    // The cast keeps characters above 127 from being sign-extended into a different WPARAM.
    for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

std::string DialogUser::Shown(int field) const {
    char text[64] = {};
    GetDlgItemTextA(dialog_, field, text, sizeof text);
    return text;
}

// Sent, not posted, so the call returns after the button has handled the click.
void DialogUser::Click(int button) const { SendMessageA(GetDlgItem(dialog_, button), BM_CLICK, 0, 0); }

void DialogUser::Press(WPARAM key, int control) const {
    // Posted, as the keyboard does, so that the dialog's message loop sees
    // the key and turns Enter and Esc into the dialog's commands.
    HWND target = control == 0 ? dialog_ : GetDlgItem(dialog_, control);
    // The scan code belongs in bits 16 to 23 of the key message; the 1 added below is the repeat
    // count.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, key, scan | 1);
    // Bits 30 and 31 say that the key was down and is now being released.
    PostMessageA(target, WM_KEYUP, key, scan | 1 | (LPARAM(3) << 30));
}

void DialogUser::ClickBackground() const {
    RECT client;
    GetClientRect(dialog_, &client);
    // Tries points 3 pixels apart until one lies over no visible child. If there is none, nothing
    // is posted and the caller's wait for closing reports it.
    for (LONG y = client.top + 1; y < client.bottom; y += 3) {
        for (LONG x = client.left + 1; x < client.right; x += 3) {
            const POINT at{x, y};
            if (ChildWindowFromPointEx(dialog_, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT) != dialog_) continue;
            PostMessageA(dialog_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            PostMessageA(dialog_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            return;
        }
    }
}

bool DialogUser::StillOpen() const {
    Sleep(100);
    return IsWindow(dialog_) && IsWindowVisible(dialog_);
}

bool DialogUser::WaitClosed() const {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        // A hidden dialog counts as closed even if its window still exists.
        if (!IsWindow(dialog_) || !IsWindowVisible(dialog_)) return true;
        Sleep(kStep);
    }
    return false;
}

// The thread starts inside the initializer list and writes notes_ and placement_ at once, so both
// must stay declared before thread_.
DialogDriver::DialogDriver(std::string title,
                           std::function<void(const DialogUser&, std::vector<std::string>& notes)> work,
                           std::chrono::milliseconds patience, DialogOwner owner)
    : thread_([this, title = std::move(title), work = std::move(work), patience, owner = std::move(owner)] {
          HWND dialog = WaitForDialog(title, patience, owner);
          if (dialog == nullptr) {
              notes_.push_back("no dialog titled '" + title + "' appeared");
              return;
          }
          // Read before the work runs, since the window may be gone afterwards.
          GetWindowRect(dialog, &placement_);
          const DialogUser user(dialog);
          work(user, notes_);
          if (!user.WaitClosed()) {
              notes_.push_back("the dialog was still open when the user was done");
              // Whatever its procedure does, the modal loop must end.
              SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
              // Last resort when the cancel command did not close it within another wait.
              if (!user.WaitClosed()) PostMessageA(dialog, WM_CLOSE, 0, 0);
          }
      }) {}

DialogDriver::~DialogDriver() {
    if (thread_.joinable()) thread_.join();
}

const std::vector<std::string>& DialogDriver::Finish() {
    // The join is also what makes reading the notes free of a race; a second call finds nothing to
    // join.
    if (thread_.joinable()) thread_.join();
    return notes_;
}

bool CentredOnScreen(const RECT& window) {
    const int screenX = GetSystemMetrics(SM_CXSCREEN), screenY = GetSystemMetrics(SM_CYSCREEN);
    const int centreX = (window.left + window.right) / 2, centreY = (window.top + window.bottom) / 2;
    // Halving whole numbers can shift a centre by a pixel, hence the tolerance of 2.
    return std::abs(centreX - screenX / 2) <= 2 && std::abs(centreY - screenY / 2) <= 2;
}
