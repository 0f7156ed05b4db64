// The look of both dialogs on the Windows 95 family: background and text
// backgrounds in the button-face colour, through one brush that the two
// dialogs share (only one is ever open). Elsewhere the system paints.
#pragma once

#include <windows.h>

// (Re)creates the shared brush in a system colour (COLOR_...).
void CreateDialogBrush(int systemColour);
void DeleteDialogBrush();

// WM_ERASEBKGND: on the Windows 95 family fills the client area and answers
// TRUE; elsewhere answers FALSE and leaves it to the system.
INT_PTR PaintDialogBackground(HWND dialog, HDC dc);

// WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: on the Windows 95 family a
// transparent text background over the button face, answering the brush;
// elsewhere 0.
INT_PTR ColourControl(HDC dc);
