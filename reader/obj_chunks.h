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

#include "reader/obj_parse_context.h"
#include "scene/scene.h"

// Files from this size on are read in chunks when threads are allowed:
// below it, handing chunks to workers costs more than it gains (natively a
// 3.5 MB file read in chunks on 15 threads took 18 ms against 14.5 ms line
// by line, a 7.3 MB one 25 against 31 ms; starting the workers costs more
// under the 32-bit host's system).
inline constexpr int64_t kChunkedFileSize = int64_t{8} << 20;
// Bytes per chunk when the settings name none: small enough that the
// chunks in flight, two per thread, add little to the scene's memory.
inline constexpr std::size_t kChunkSize = std::size_t{128} << 10;

// Reads the rest of the stream into `mesh` on `threads` workers beside the
// calling thread, which reads and joins (1: every chunk on the calling
// thread). False when memory runs out or the
// stream fails. `normalGiven` is set when some corner of a face gave a
// normal index, and otherwise left as it was.
bool ParseOBJChunks(OBJParseContext& context, std::FILE* stream, Mesh& mesh, int64_t fileSize, int threads,
                    bool& normalGiven);
