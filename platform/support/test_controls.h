// Controls of the stand-in PLUGIN.dll for tests, not of the host's library:
// make the next InitializePIExpressDialogs calls fail (nonzero) or succeed
// (0), and read how often both were called since the library was loaded.
#pragma once

#include <cstdint>

#include "protocol/support_library.h"

SUPPORT_LIBRARY_API void HOSTCALL StandInSetDialogInitFailure(int32_t fail);
SUPPORT_LIBRARY_API void HOSTCALL StandInDialogCallCounts(int32_t* inits, int32_t* deinits);
