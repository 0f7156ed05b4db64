// A large OBJ file read on several threads: the calling thread cuts the
// stream at line ends into chunks, workers parse each chunk into a mesh of
// its own, and the calling thread joins the chunks into the scene's mesh in
// file order, where it also selects the materials and reads the libraries
// as their lines come. The scene is the one that reading the file line by
// line builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "reader/obj_parser.h"
#include "scene/scene.h"

// Files from this size on are read in chunks when threads are allowed:
// below it, handing chunks to workers costs more than it gains.
inline constexpr int64_t kChunkedFileSize = int64_t{4} << 20;
// Bytes per chunk when the context names none.
inline constexpr std::size_t kChunkSize = std::size_t{512} << 10;

// Reads the rest of the stream into `mesh` with `threads` threads (1 parses
// each chunk on the calling thread). False when memory runs out or the
// stream fails.
bool ParseOBJChunks(OBJParseContext& context, std::FILE* stream, Mesh& mesh, int64_t fileSize, int threads);
