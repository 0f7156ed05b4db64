// Statuses that cross the host boundary: signed 16 bits, 0 success.
#pragma once

#include <cstdint>

// What the plug-in answers to the host.
inline constexpr int16_t kNoError = 0;
inline constexpr int16_t errBadParameters = -30500;
inline constexpr int16_t errCannotRead = -30501;
inline constexpr int16_t errUserCancelled = -128;
inline constexpr int16_t errOutOfMemory = -108;
inline constexpr int16_t errHostInsufficient = -30900;

// What the host's routines and its support library answer.
enum HostStatus : int16_t {
    hostNoError = 0,
    hostIOError = -36,
    hostEndOfFile = -39,
    hostBadPosition = -40,      // a file position before the start, or beyond 32 bits
    hostBadParameter = -50,     // a null pointer, an unknown mode, a token or id the host never gave
    hostBadFileRef = -51,       // a file reference that is not an open file
    hostOutOfMemory = -108,
    hostServiceMissing = -192,  // no service of that name and version
};
