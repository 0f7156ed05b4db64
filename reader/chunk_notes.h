// What a chunk's statement loop cannot settle alone and notes for the
// calling thread: the material of its faces, the libraries, the indices
// that count back from the latest element, which depend on the chunks
// before it. The calling thread settles them in file order.
#pragma once

#include <cstdint>

#include "scene/growable_array.h"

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
