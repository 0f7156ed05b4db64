/*
 * Keeps one brush for the dialogs and answers their erase and control-colour messages with it or
 * with a direct fill.
 */
#include "dialogs/dialog_look.h"

#include "dialogs/dialog_environment.h"

namespace {
HBRUSH brush = nullptr;
}  // namespace

void CreateDialogBrush(int systemColour) {
    // A second create would otherwise leak the earlier brush.
    DeleteDialogBrush();
    brush = CreateSolidBrush(GetSysColor(systemColour));
}

void DeleteDialogBrush() {
    if (brush != nullptr) DeleteObject(brush);
    brush = nullptr;
}

INT_PTR PaintDialogBackground(HWND dialog, HDC dc) {
    if (!CurrentDialogEnvironment().windows95Family) return FALSE;
    RECT client;
    GetClientRect(dialog, &client);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    return TRUE;
}

INT_PTR ColourControl(HDC dc) {
    // 0 is no brush, so the system's own colouring applies.
    if (!CurrentDialogEnvironment().windows95Family) return 0;
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(brush);
}
