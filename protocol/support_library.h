// What the host's support library, PLUGIN.dll, exports: the declarations
// that a plug-in imports and that a library standing in for it defines.
// All are plain C calls but the dialog procedure. Windows handles are
// passed as the addresses they are, so that this layer needs no system
// headers.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/host_routines.h"

#if !defined(_WIN32)
#define SUPPORT_LIBRARY_API extern "C"
#elif defined(SUPPORT_LIBRARY_BUILD)
#define SUPPORT_LIBRARY_API extern "C" __declspec(dllexport)
#else
#define SUPPORT_LIBRARY_API extern "C" __declspec(dllimport)
#endif

// Opens the dialog library for one call; nonzero on failure. Every call
// that opened it closes it again before it returns.
SUPPORT_LIBRARY_API int32_t HOSTCALL InitializePIExpressDialogs(const void* basicServices);
// Closing also frees every template PIDMWinExpressDialog answered.
SUPPORT_LIBRARY_API void HOSTCALL DeinitializePIExpressDialogs(const void* basicServices);

// The dialog template (a DLGTEMPLATE for DialogBoxIndirectParamA) built from
// the "EXVW" dialog-description resource `resourceId` of the module
// `instance`; null for a missing resource, a description that cannot be
// laid out, or no device context to measure the dialog font in. The library
// keeps the template: it stays valid until the same resource is asked for
// again or the dialog service closes, and callers never free it.
SUPPORT_LIBRARY_API const void* HOSTCALL PIDMWinExpressDialog(void* instance, int32_t resourceId);

// The control ids that a dialog description's tkOKButton and tkCancelButton
// stand for.
inline constexpr int32_t kOKButton = 1;
inline constexpr int32_t kCancelButton = 2;

// Moves `window` to the middle of its owner (a child window: of its
// parent's client area), or of the screen's work area when it has no
// visible owner. Bits of `how`: 0x1 across, 0x2 down, 0x100 back inside the
// work area; 259 asks for all three. Zero when the window or the screen
// could not be measured or the window not moved.
SUPPORT_LIBRARY_API int32_t HOSTCALL CenterWindow(void* window, int32_t how);
inline constexpr int32_t kCenterAcross = 0x001;
inline constexpr int32_t kCenterDown = 0x002;
inline constexpr int32_t kKeepOnScreen = 0x100;
inline constexpr int32_t kCenterPlacement = kCenterAcross | kCenterDown | kKeepOnScreen;
static_assert(kCenterPlacement == 259);

// The library's About box procedure, with the system's dialog-procedure
// signature: centres the box on WM_INITDIALOG and ends it with 0 on any
// command (Enter and Esc among them) or a click on its background. Like
// every entry here it is exported by its plain name, not as AboutDlgProc@16,
// which is why callers link the import library made from
// platform/support/PLUGIN.def.
SUPPORT_LIBRARY_API intptr_t DIALOGCALL AboutDlgProc(void* dialog, uint32_t message, uintptr_t wParam,
                                                     intptr_t lParam);

// Position of the file behind a host file reference. Mode 0 counts from the
// start, 1 from the current position, 2 from the end. Both answer 0 or a
// host status (hostBadFileRef, hostBadPosition, hostBadParameter, hostIOError).
SUPPORT_LIBRARY_API int16_t HOSTCALL SetFPos(int32_t fileRef, int16_t mode, int32_t offset);
SUPPORT_LIBRARY_API int16_t HOSTCALL GetFPos(int32_t fileRef, int32_t* position);

// With stored parameters in `scriptParams`: opens a read token over them,
// runs the callback, closes the token and answers the callback's answer,
// nonzero when the parameters were read. With no record or no stored
// parameters: answers 0 and calls nothing.
SUPPORT_LIBRARY_API uint8_t HOSTCALL UtilReadDescriptors(void* data, const void* handleServices, void* scriptParams,
                                                         DescriptorCallback callback, int16_t* status);
// Opens a write token, runs the callback, closes the token and, when the
// callback succeeded, makes what it put the host's stored parameters.
SUPPORT_LIBRARY_API uint8_t HOSTCALL UtilWriteDescriptors(void* data, const void* handleServices, void* scriptParams,
                                                          DescriptorCallback callback, int16_t* status);
