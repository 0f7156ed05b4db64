// What the host's support library, PLUGIN.dll, exports: the declarations
// that a plug-in imports and that a library standing in for it defines.
// All are plain C calls.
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
SUPPORT_LIBRARY_API void HOSTCALL DeinitializePIExpressDialogs(const void* basicServices);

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
