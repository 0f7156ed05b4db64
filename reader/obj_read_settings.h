// How a read of an OBJ file goes: the size of its reads, its threads, its
// chunks, whether the common lines are read where they stand, and what
// opens its files. The
// defaults are the plug-in's; tests vary them and hold every way of reading
// to the same scene.
#pragma once

#include <cstddef>

#include "reader/reader_files.h"
#include "reader/text_scan.h"

struct OBJReadSettings {
    std::size_t readBlockSize = kReadBlockSize;  // bytes per read, for the OBJ file and its libraries
    // Threads that may read the file: 0 takes ReaderThreads(), 1 reads on
    // the calling thread alone.
    int threads = 0;
    // 0 reads a large file in chunks of the reader's size and a small one
    // whole; tests set a size, so that every file is cut into chunks of
    // about that many bytes.
    std::size_t chunkSize = 0;
    // True reads the common statements straight from the read block; false
    // cuts every line and its words first, by the general rules, which
    // tests hold the quick reading to.
    bool readInPlace = true;
    // What opens the model and its libraries.
    ReaderFiles files = kRegularFiles;
};
