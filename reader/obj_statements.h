// The OBJ statement loop that both ways of reading a file share: the whole
// stream on the calling thread, or one chunk of it on a worker. A worker
// fills a mesh of its own and notes what it cannot settle alone (the
// material of its faces, the libraries, the indices that count back from
// the latest element, which depend on the chunks before it); the calling
// thread settles them in file order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/obj_parser.h"
#include "reader/text_scan.h"
#include "scene/growable_array.h"
#include "scene/scene.h"

// A "usemtl" or "mtllib" line, before the face that it precedes.
struct ChunkEvent {
    int32_t faceCount;  // faces of the chunk before the line
    bool library;
    int32_t nameStart;  // in ChunkNotes::names
    int32_t nameLength;
};

// An index that counted back: it holds the chunk's count plus the file's
// index, and the count of the chunks before is still to be added.
enum class IndexKind : int32_t { vertex, uv, normal };
struct IndexFixup {
    int32_t face;
    int32_t corner;
    IndexKind kind;
};

struct ChunkNotes {
    OwnedArray<ChunkEvent> events;
    OwnedArray<IndexFixup> fixups;
    OwnedArray<char> names;  // each zero-terminated
};

// Reads lines until the reader's end into `mesh`. With `notes`, the lines
// that need the scene are noted instead, and the scene is not touched.
// `size` is the number of bytes the reader holds, 0 when unknown. False
// when memory runs out.
bool ParseOBJLines(OBJParseContext& context, Mesh& mesh, LineReader& reader, int64_t size, ChunkNotes* notes);

// What "usemtl" does: `current` becomes the index of the material of that
// name, added when it is new. False when memory runs out.
bool SelectMaterial(Scene& scene, const char* name, int32_t& current);
// What "mtllib" does with its first word: the library beside the OBJ file
// is read into the scene. False when memory runs out.
bool ReadNamedLibrary(OBJParseContext& context, const char* name, std::size_t length);
