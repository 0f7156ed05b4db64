// The image-size dialog: two fields, corrected into range while the user
// types, and OK only with both sides from 1 to 30000.
#include <windows.h>

#include "dialogs/dialog_environment.h"
#include "dialogs/dialog_ids.h"
#include "dialogs/dialog_background.h"
#include "dialogs/dialog_procedures.h"
#include "dialogs/dialogs.h"
#include "dialogs/controls_3d_library.h"
#include "dialogs/size_rules.h"
#include "protocol/play_mode.h"
#include "protocol/support_library.h"

namespace {

// The values being edited travel as the dialog's creation parameter and
// stay with its window, so nothing outlives the dialog.
SizeDialogValues* EditedValues(HWND dialog) {
    // Null until WM_INITDIALOG has stored the pointer; the system sends a dialog other messages
    // before that one, so callers test for null.
    return reinterpret_cast<SizeDialogValues*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

FieldValue ReadField(HWND dialog, int field) {
    // GetDlgItemInt gives 0 both for a typed 0 and for text it cannot convert; this flag tells the
    // two apart. The final TRUE reads a sign, so "-5" arrives as -5 and can be corrected to 0.
    BOOL read = FALSE;
    const int value = static_cast<int>(GetDlgItemInt(dialog, field, &read, TRUE));
    return read ? FieldValue(value) : std::nullopt;
}

INT_PTR OnInitDialog(HWND dialog, LPARAM values) {
    // Has to come first, since EditedValues below reads the pointer back from this slot.
    SetWindowLongPtrA(dialog, DWLP_USER, values);
    Controls3DLibrary::SubclassDialog(dialog);
    if (const SizeDialogValues* edited = EditedValues(dialog)) {
        SetDlgItemInt(dialog, kWidthField, static_cast<UINT>(edited->width), TRUE);
        SetDlgItemInt(dialog, kHeightField, static_cast<UINT>(edited->height), TRUE);
    }
    CenterWindow(dialog, kCenterPlacement);
    return TRUE;
}

// The notification code is not looked at, so a field losing the focus runs the correction just as
// a change does; a value in range is then left alone.
INT_PTR OnCommand(HWND dialog, int control) {
    switch (control) {
        case kOKButton: {
            const FieldValue width = ReadField(dialog, kWidthField);
            const FieldValue height = ReadField(dialog, kHeightField);
            SizeDialogValues* edited = EditedValues(dialog);
            // Out of range: the dialog stays open, without a message.
            if (edited != nullptr && SizeAccepted(width, height)) {
                // SizeAccepted holds only when both fields are numbers, so both optionals have a
                // value here. Cancel never gets this far and leaves the caller's values as they
                // were.
                edited->width = *width;
                edited->height = *height;
                EndDialog(dialog, kDialogConfirmed);
            }
            return TRUE;
        }
        case kCancelButton:
            EndDialog(dialog, kDialogCancelled);
            return TRUE;
        // Typing 40000 puts 30000 in the field at once. A 0 may stand while the user types, though
        // OK refuses it.
        case kWidthField:
        case kHeightField:
            // Setting the text notifies again and then finds it in range.
            if (const FieldValue corrected = CorrectedField(ReadField(dialog, control)))
                SetDlgItemInt(dialog, control, static_cast<UINT>(*corrected), TRUE);
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog, lParam);
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam));
        default:
            return BackgroundMessage(dialog, message, wParam);
    }
}

// The Windows 95 family's brush for the length of one dialog.
class SizeDialogBrush {
public:
    // The family is noted once, so the destructor deletes a brush exactly when the constructor
    // made one.
    SizeDialogBrush() : held_(CurrentDialogEnvironment().windows95Family) {
        if (held_) CreateDialogBrush(COLOR_BTNFACE);
    }
    ~SizeDialogBrush() {
        if (held_) DeleteDialogBrush();
    }
    SizeDialogBrush(const SizeDialogBrush&) = delete;
    SizeDialogBrush& operator=(const SizeDialogBrush&) = delete;

private:
    bool held_;
};

}  // namespace

INT_PTR CALLBACK SizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMessage(dialog, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

bool RunSizeDialog(SizeDialogValues& values) {
    if (values.playMode == kPlayNoDialog) return false;
    const auto instance = static_cast<HINSTANCE>(CurrentDialogEnvironment().instance);
    // Both guards are built before the dialog opens and undone in reverse order after it closes,
    // also on the early return for a null template.
    const Controls3DLibrary controls(instance);
    const SizeDialogBrush brush;
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEA>(PIDMWinExpressDialog(instance, kSizeDialogDescription));
    if (dialogTemplate == nullptr) return false;
    // The call returns only once the dialog has ended, so the pointer to the caller's values stays
    // valid for as long as the window uses it.
    const INT_PTR answer = DialogBoxIndirectParamA(instance, dialogTemplate, static_cast<HWND>(values.parentWindow),
                                                   SizeDialogProc, reinterpret_cast<LPARAM>(&values));
    // A dialog that could not be opened gives 0 or -1, which counts as not confirmed.
    return answer == kDialogConfirmed;
}
