// The scripting record's play modes: whether a plug-in may ask the user
// for what the stored parameters already say.
#pragma once

#include <cstdint>

inline constexpr int16_t kPlayShowDialog = 1;  // show the dialog although parameters exist
inline constexpr int16_t kPlayNoDialog = 2;    // never show a dialog
