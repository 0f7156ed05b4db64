// The About box: shown for selector 0, closed by any command (a button,
// Enter, Esc) or a click on its background.
#include <windows.h>

#include "dialogs/dialog_environment.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialog_background.h"
#include "dialogs/dialog_procedures.h"
#include "dialogs/dialogs.h"
#include "protocol/host_record_fields.h"
#include "protocol/record_view.h"
#include "protocol/support_library.h"

namespace {

// The host's main window, through the About record's window record.
HWND AboutParent(void* aboutRecord) {
    if (aboutRecord == nullptr) return nullptr;
    void* windowInfo = RecordView(aboutRecord).Get<about_record::windowInfo>();
    return windowInfo == nullptr ? nullptr : static_cast<HWND>(RecordView(windowInfo).Get<window_info::mainWindow>());
}

// The box's own brush and background around the support library's About
// procedure, which centres the box and closes it.
INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        CreateDialogBrush(CurrentDialogEnvironment().windows95Family ? COLOR_BTNFACE : COLOR_WINDOW);
    } else if (message == WM_DESTROY) {
        DeleteDialogBrush();
    }
    if (const INT_PTR answer = AboutDlgProc(dialog, message, wParam, lParam)) return answer;
    return BackgroundMessage(dialog, message, wParam);
}

}  // namespace

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMessage(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR CALLBACK SupportAboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return AboutDlgProc(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

void ShowAboutBox(void* aboutRecord) {
    const auto instance = static_cast<HINSTANCE>(CurrentDialogEnvironment().instance);
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEA>(PIDMWinExpressDialog(instance, kAboutBoxDescription));
    if (dialogTemplate == nullptr) return;
    // The box's answer carries nothing: every way out closes it alike.
    DialogBoxIndirectParamA(instance, dialogTemplate, AboutParent(aboutRecord), AboutBoxProc, 0);
}
