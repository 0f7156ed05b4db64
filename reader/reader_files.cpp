/*
 * Adapts OpenRegularFile to the callback that ReaderFiles holds.
 */
#include "reader/reader_files.h"

#include "files/regular_file.h"

// The context goes unused, so kRegularFiles holds null.
std::FILE* OpenRegularText(void*, const char16_t* path) { return OpenRegularFile(path, FileMode::text); }
