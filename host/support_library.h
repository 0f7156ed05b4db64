// What the plug-in imports from the host's support library, PLUGIN.dll.
#pragma once

#include <cstdint>

#include "host/host_calls.h"

extern "C" {
// Opens the support library's dialog service for one call; nonzero is failure.
int32_t HOSTCALL InitializePIExpressDialogs(const void* basicServices);
void HOSTCALL DeinitializePIExpressDialogs(const void* basicServices);

// The dialog template (for DialogBoxIndirectParamA) built from the module's
// "EXVW" dialog-description resource, or null. The library keeps it until
// the dialog service closes; run it right away and never free it.
const void* HOSTCALL PIDMWinExpressDialog(void* instance, int32_t resourceId);
// Centres a window on its owner, or on the screen without one; the plug-in
// passes 259 for both directions, kept on the screen.
int32_t HOSTCALL CenterWindow(void* window, int32_t how);
// The library's own About-box procedure, with the system's dialog-procedure
// signature.
intptr_t __stdcall AboutDlgProc(void* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// File position of the host's open document; mode 2 counts from the end.
int16_t HOSTCALL SetFPos(int32_t fileRef, int16_t mode, int32_t offset);
int16_t HOSTCALL GetFPos(int32_t fileRef, int32_t* position);

// Run the callback on the host's scripting descriptor; nonzero from the read
// when the host had parameters and they were read.
uint8_t HOSTCALL UtilReadDescriptors(void* data, const void* handleServices, void* scriptParams,
                                     DescriptorCallback callback, int16_t* status);
uint8_t HOSTCALL UtilWriteDescriptors(void* data, const void* handleServices, void* scriptParams,
                                      DescriptorCallback callback, int16_t* status);
}
