// The exports of PLUGIN.dll, the host's support library, as a plug-in
// imports them. All are plain C calls but the dialog procedure.
#pragma once

#include <windows.h>

#include <cstdint>

#ifdef STANDIN_BUILDING_SUPPORT
#define STANDIN_SUPPORT_API extern "C" __declspec(dllexport)
#else
#define STANDIN_SUPPORT_API extern "C" __declspec(dllimport)
#endif

// The callbacks of UtilReadDescriptors and UtilWriteDescriptors: they read
// or put keys through the open token and answer nonzero for success.
using ReadCallback = uint8_t(__cdecl*)(void* data, void* scriptParams, void** token, int16_t* status);
using WriteCallback = uint8_t(__cdecl*)(void* data, void* scriptParams, void** token, int16_t* status);

// Opens the dialog library for one call; nonzero on failure.
STANDIN_SUPPORT_API int32_t __cdecl InitializePIExpressDialogs(const void* basicServices);
// Closing also frees every template PIDMWinExpressDialog answered.
STANDIN_SUPPORT_API void __cdecl DeinitializePIExpressDialogs(const void* basicServices);

// The dialog template built from the "EXVW" dialog-description resource
// `resourceId` of the module `instance`, for DialogBoxIndirectParamA; null
// for a missing resource or a description that cannot be laid out. The
// library keeps the template: it stays valid until the same resource is
// asked for again or the dialog service closes, and callers never free it.
STANDIN_SUPPORT_API const DLGTEMPLATE* __cdecl PIDMWinExpressDialog(HINSTANCE instance, int32_t resourceId);

// Moves `window` to the middle of its owner, or of the screen's work area
// when it has no visible owner. Bits of `how`: 0x1 across, 0x2 down, 0x100
// back inside the work area; 259 asks for all three. False when the window
// or the screen could not be measured or the window not moved.
STANDIN_SUPPORT_API BOOL __cdecl CenterWindow(HWND window, int32_t how);

// The library's About box procedure: centres the box on WM_INITDIALOG and
// ends it with 0 on any command (Enter and Esc among them) or a click.
STANDIN_SUPPORT_API INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Position of the file behind a host file reference. Mode 0 counts from the
// start, 1 from the current position, 2 from the end. Both answer 0 or a
// host status (hostBadFileRef, hostBadPosition, hostBadParameter, hostIOError).
STANDIN_SUPPORT_API int16_t __cdecl SetFPos(int32_t fileRef, int16_t mode, int32_t offset);
STANDIN_SUPPORT_API int16_t __cdecl GetFPos(int32_t fileRef, int32_t* position);

// With stored parameters in `scriptParams`: opens a read token over them,
// runs the callback, closes the token and answers the callback's answer.
// With no record or no stored parameters: answers 0 and calls nothing.
STANDIN_SUPPORT_API uint8_t __cdecl UtilReadDescriptors(void* data, const void* handleServices, void* scriptParams,
                                                        ReadCallback callback, int16_t* status);
// Opens a write token, runs the callback, closes the token and, when the
// callback succeeded, makes what it put the host's stored parameters.
STANDIN_SUPPORT_API uint8_t __cdecl UtilWriteDescriptors(void* data, const void* handleServices, void* scriptParams,
                                                         WriteCallback callback, int16_t* status);

// Test controls of the stand-in, not of the host's library: make the next
// InitializePIExpressDialogs calls fail (nonzero) or succeed (0), and read
// how often both were called since the library was loaded.
STANDIN_SUPPORT_API void __cdecl StandInSetDialogInitFailure(int32_t fail);
STANDIN_SUPPORT_API void __cdecl StandInDialogCallCounts(int32_t* inits, int32_t* deinits);
