// Opening the files the plug-in reads (the model, its material libraries,
// the runtime's texture maps) by their UTF-16 paths, regular files only.
#pragma once

#include <cstdio>

enum class FileMode { text, binary };

// The file at `path`, open for reading, or null: when the path is longer
// than kLongestOpenedPath (path_buffers.h), names a device
// (device_names.h), has no form the system takes, cannot be opened, or is
// not a regular file (a folder, a pipe, a device reached by another name).
// Nothing is read from a file that is refused, and opening does not wait
// on it.
std::FILE* OpenRegularFile(const char16_t* path, FileMode mode);

// Whether OpenRegularFile would open the file at `path` now: it is opened
// and closed again, and nothing is read.
bool IsRegularFile(const char16_t* path);
