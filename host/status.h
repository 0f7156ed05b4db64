// The statuses the plug-in answers to the host: signed 16 bits, 0 success.
#pragma once

#include <cstdint>

inline constexpr int16_t kNoError = 0;
inline constexpr int16_t errBadParameters = -30500;
inline constexpr int16_t errCannotRead = -30501;
inline constexpr int16_t errUserCancelled = -128;
inline constexpr int16_t errOutOfMemory = -108;
inline constexpr int16_t errHostInsufficient = -30900;
