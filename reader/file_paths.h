// File paths are UTF-16 everywhere in the plug-in, in buffers of 2048 code
// units with the terminator; a path that does not fit is unreadable rather
// than cut.
#pragma once

#include <cstddef>
#include <cstdio>

inline constexpr std::size_t kPathCapacity = 2048;

// Opens a regular file for reading in text mode, or answers null: also when
// the path is longer than a path buffer holds or has no form the system
// takes, and when it names a device (CON, NUL, COM1, a pipe) or a folder,
// which is refused without reading from it or waiting on it.
std::FILE* OpenTextFile(const char16_t* path);

// The path of a material library that an OBJ file names: the OBJ path's
// folder (up to its last backslash or forward slash) followed by the name,
// read as UTF-8 when it is valid UTF-8 and else one code unit per byte.
// False when the result does not fit `out`.
bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]);
