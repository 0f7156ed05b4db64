// CenterWindow: centres a window on the window that owns it (a child
// window on its parent's client area), or on the screen's work area when
// it has none or a hidden or minimised one.
#include <windows.h>

#include "platform/support/description/window_centering.h"
#include "protocol/support_library.h"

namespace {

dialog_description::Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

int32_t HOSTCALL CenterWindow(void* windowHandle, int32_t how) {
    HWND window = static_cast<HWND>(windowHandle);
    RECT own{};
    if (!window || !GetWindowRect(window, &own)) return FALSE;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    HWND parent = GetParent(window);
    // A child window sits in its parent's client area, in its coordinates.
    const bool child = parent && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
    RECT reference{};
    bool onParent = parent && IsWindowVisible(parent) && !IsIconic(parent);
    if (onParent && child) {
        onParent = GetClientRect(parent, &reference) &&
                   MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&reference), 2) != 0;
    } else if (onParent) {
        onParent = GetWindowRect(parent, &reference);
    }
    if (!GetMonitorInfoW(MonitorFromWindow(onParent ? parent : window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return FALSE;
    }
    if (!onParent) reference = monitor.rcWork;
    int32_t x = 0, y = 0;
    dialog_description::CenteredPosition(FromRect(own), FromRect(reference), FromRect(monitor.rcWork),
                                         static_cast<uint32_t>(how), x, y);
    POINT at{x, y};
    if (child && !ScreenToClient(parent, &at)) return FALSE;
    return SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
