/*
 * Paints a dialog's background in the button face on the Windows 95 family and answers FALSE
 * otherwise. The brush has to exist while the dialog is open, because the control-colour messages
 * hand its handle to the system.
 */
#include "dialogs/dialog_background.h"

#include "dialogs/dialog_environment.h"

namespace {

HBRUSH brush = nullptr;

INT_PTR PaintBackground(HWND dialog, HDC dc) {
    RECT client;
    GetClientRect(dialog, &client);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    // The empty string draws no glyphs; ETO_OPAQUE alone fills the rectangle with the colour set
    // above.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    return TRUE;
}

INT_PTR ColourControl(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(brush);
}

}  // namespace

void CreateDialogBrush(int systemColour) {
    DeleteDialogBrush();
    brush = CreateSolidBrush(GetSysColor(systemColour));
}

void DeleteDialogBrush() {
    if (brush != nullptr) DeleteObject(brush);
    brush = nullptr;
}

INT_PTR BackgroundMessage(HWND dialog, UINT message, WPARAM wParam) {
    if (!CurrentDialogEnvironment().windows95Family) return FALSE;
    switch (message) {
        case WM_ERASEBKGND:
            return PaintBackground(dialog, reinterpret_cast<HDC>(wParam));
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return ColourControl(reinterpret_cast<HDC>(wParam));
        default:
            return FALSE;
    }
}
