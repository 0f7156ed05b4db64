// File paths are UTF-16 everywhere in the plug-in, in buffers of 2048 code
// units with the terminator; a path that does not fit is unreadable rather
// than cut.
#pragma once

#include <cstddef>

inline constexpr std::size_t kPathCapacity = 2048;
// The longest path a file is opened by, in units before the terminator:
// the runtime's names for its files are its own, not in these buffers, and
// may be longer.
inline constexpr std::size_t kLongestOpenedPath = 4095;

// Units before the terminator; at most `limit`, which answers `limit` when
// no terminator comes first.
inline std::size_t WideLength(const char16_t* text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != u'\0') ++length;
    return length;
}
