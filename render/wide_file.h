// Opens a file for reading by its whole UTF-16 name.
#pragma once

#include <cstdio>

// Null when the file cannot be opened or is not a regular file.
std::FILE* OpenRegularFileForReading(const char16_t* name);
