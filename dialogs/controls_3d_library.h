// The 3D-controls library that systems before version 4 need for dialogs
// with three-dimensional controls, held for the length of one dialog.
// Without the library, or without one of its routines, the dialog runs
// plain.
#pragma once

#include <windows.h>

class Controls3DLibrary {
public:
    // Loads and registers the library only on systems before version 4.
    explicit Controls3DLibrary(HINSTANCE instance);
    ~Controls3DLibrary();
    Controls3DLibrary(const Controls3DLibrary&) = delete;
    Controls3DLibrary& operator=(const Controls3DLibrary&) = delete;

    // Subclasses a dialog's controls while the library is held.
    static void SubclassDialog(HWND dialog);
};
