// The OBJ file parser: one file becomes a new scene with one mesh and the
// materials that its "usemtl" lines and "mtllib" libraries name.
#pragma once

#include <cstddef>
#include <cstdio>

#include "reader/text_scan.h"
#include "scene/scene.h"

// What both parsers receive.
struct OBJParseContext {
    Scene* scene;          // filled by the parse; the caller's once it succeeds
    const char16_t* path;  // the OBJ file's, borrowed; libraries are found beside it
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
};

// LoadOBJScene with the threads and chunks of `settings` (its scene and
// path are not used).
Scene* LoadOBJScene(const char16_t* path, const OBJParseContext& settings);

// Fills the context's scene from its file; false on failure, when the scene
// may hold part of the file and is the caller's to release.
bool ParseOBJFile(OBJParseContext& context);
// The same, for a stream that the caller opened (and closes).
bool ParseOBJStream(OBJParseContext& context, std::FILE* stream);
