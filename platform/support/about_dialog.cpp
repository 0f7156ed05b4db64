// The library's own About procedure: centred when it opens, closed by a
// click on its background, by Enter, by Esc or by any control.
#include <windows.h>

#include "platform/support/description/window_centering.h"
#include "protocol/support_library.h"

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CenterWindow(dialog, dialog_description::kCenterAcross | dialog_description::kCenterDown |
                                     dialog_description::kKeepOnScreen);
            return TRUE;
        case WM_COMMAND:
        case WM_LBUTTONDOWN:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}
