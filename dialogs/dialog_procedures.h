// The dialog procedures, with the system's signature. The module exports
// the size dialog's as OBJProc and OBJAdvancedProc, and the pass-through to
// the support library's About procedure as AboutDlgProc. Each catches
// whatever could escape it: nothing may unwind into the host's message loop.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SupportAboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
