// Whether the system's text mode ends a file at its first byte 1A, which
// the reader's text then does too: on Windows only.
#pragma once

#ifdef _WIN32
inline constexpr bool kTextModeEndsAt1A = true;
#else
inline constexpr bool kTextModeEndsAt1A = false;
#endif
