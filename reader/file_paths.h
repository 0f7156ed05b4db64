// The paths of the files that an OBJ file names.
#pragma once

#include <cstddef>

#include "files/path_buffers.h"

// The path of a material library that an OBJ file names: the OBJ path's
// folder (up to its last backslash or forward slash) followed by the name,
// read as every name is (protocol/name_text.h). False when the result does
// not fit `out`.
bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]);
