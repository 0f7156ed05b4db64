// The 3D-controls library that systems before version 4 need for dialogs
// with three-dimensional controls, held for the length of one dialog.
// Without the library, or without one of its routines, the dialog runs
// plain.
#pragma once

#include <windows.h>

class OldSystemControls {
public:
    // Loads and registers the library only on systems before version 4.
    explicit OldSystemControls(HINSTANCE instance);
    ~OldSystemControls();
    OldSystemControls(const OldSystemControls&) = delete;
    OldSystemControls& operator=(const OldSystemControls&) = delete;

    // Subclasses a dialog's controls while the library is held.
    static void SubclassDialog(HWND dialog);
};
