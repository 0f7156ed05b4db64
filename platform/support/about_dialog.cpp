// The library's own About procedure: centred when it opens, closed by a
// click on its background, by Enter, by Esc or by any control.
#include <windows.h>

#include "platform/support/description/window_centering.h"
#include "protocol/support_library.h"

// The declaration keeps to sized integers; the system's own are the same.
static_assert(sizeof(uint32_t) == sizeof(UINT) && sizeof(uintptr_t) == sizeof(WPARAM) &&
              sizeof(intptr_t) == sizeof(LPARAM) && sizeof(intptr_t) == sizeof(INT_PTR));

intptr_t DIALOGCALL AboutDlgProc(void* dialog, uint32_t message, uintptr_t, intptr_t) {
    switch (message) {
        case WM_INITDIALOG:
            CenterWindow(dialog, kCenterPlacement);
            return TRUE;
        case WM_COMMAND:
        case WM_LBUTTONDOWN:
            EndDialog(static_cast<HWND>(dialog), 0);
            return TRUE;
        default:
            return FALSE;
    }
}
