// The background of both dialogs on the Windows 95 family: the client area
// and the text backgrounds in the button-face colour, through one brush
// that the two dialogs share (only one is ever open). Elsewhere the system
// paints.
#pragma once

#include <windows.h>

// (Re)creates the shared brush in a system colour (COLOR_...).
void CreateDialogBrush(int systemColour);
void DeleteDialogBrush();

// A dialog procedure's answer to the messages that paint its background,
// and FALSE to every other. On the Windows 95 family WM_ERASEBKGND fills
// the client area in the button face (TRUE), and WM_CTLCOLORSTATIC and
// WM_CTLCOLORBTN give a transparent text background over it (the brush);
// elsewhere all of them are left to the system.
INT_PTR BackgroundMessage(HWND dialog, UINT message, WPARAM wParam);
