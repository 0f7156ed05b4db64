// The shipped module's dialog procedures as the host looks them up; the
// names stand in objformat.def.
#include <windows.h>

#include "dialogs/dialog_procedures.h"

// The image-size dialog's procedure, exported as OBJProc and OBJAdvancedProc.
extern "C" INT_PTR CALLBACK OBJProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SizeDialogProc(dialog, message, wParam, lParam);
}

// Exported as AboutDlgProc: the support library's own, passed straight through.
extern "C" INT_PTR CALLBACK PassAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SupportAboutProc(dialog, message, wParam, lParam);
}
