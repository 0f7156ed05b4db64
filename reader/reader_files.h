// How the reader opens the files it reads, the model and the material
// libraries it names: handed in with the read's settings, so that a test or
// a fuzz target gives it files of its own. Map names are still looked for
// among the machine's files.
#pragma once

#include <cstdio>

struct ReaderFiles {
    // The file at `path` (zero-terminated UTF-16), open for reading as
    // text, or null when it does not open; the reader closes it with
    // fclose.
    std::FILE* (*open)(void* context, const char16_t* path);
    void* context;
};

// The machine's regular files, as OpenRegularFile (files/regular_file.h)
// opens them.
std::FILE* OpenRegularText(void* context, const char16_t* path);

inline constexpr ReaderFiles kRegularFiles{OpenRegularText, nullptr};
