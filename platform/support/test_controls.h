// Controls of the stand-in PLUGIN.dll for tests, not of the host's library:
// make the next InitializePIExpressDialogs calls fail (nonzero) or succeed
// (0), and read how often both were called since the library was loaded
// and how many openings are still open.
#pragma once

#include <cstdint>

#include "protocol/support_library.h"

SUPPORT_LIBRARY_API void HOSTCALL StandInSetDialogInitFailure(int32_t fail);
SUPPORT_LIBRARY_API void HOSTCALL StandInDialogCallCounts(int32_t* inits, int32_t* deinits);
// Successful openings less closings: 0 when every opening was closed, below
// 0 when a closing had no opening.
SUPPORT_LIBRARY_API int32_t HOSTCALL StandInDialogOpenings();
