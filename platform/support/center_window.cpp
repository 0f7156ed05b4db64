// CenterWindow: centres a window on the window that owns it, or on the
// screen's work area when it has none (or a hidden or minimised one).
#include <windows.h>

#include "platform/support/description/window_centering.h"
#include "protocol/support_library.h"

namespace {

dialog_description::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

BOOL HOSTCALL CenterWindow(HWND window, int32_t how) {
    RECT own{};
    if (!window || !GetWindowRect(window, &own)) return FALSE;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HWND parent = GetParent(window);
    RECT reference{};
    const bool onParent = parent && IsWindowVisible(parent) && !IsIconic(parent) && GetWindowRect(parent, &reference);
    if (!GetMonitorInfoW(MonitorFromWindow(onParent ? parent : window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return FALSE;
    }
    if (!onParent) reference = monitor.rcWork;
    int32_t x = 0, y = 0;
    dialog_description::CenteredPosition(FromRect(own), FromRect(reference), FromRect(monitor.rcWork),
                                         static_cast<uint32_t>(how), x, y);
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
