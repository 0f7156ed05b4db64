// What one OBJ statement loop keeps while it reads: the mesh being filled,
// the rooms of its growing arrays, the material of new faces, and the
// routines through which both ways of reading a line add to the mesh.
#pragma once

#include <cstdint>

#include "reader/face_corners.h"
#include "reader/chunk_notes.h"
#include "reader/obj_parse_context.h"
#include "reader/text_scan.h"
#include "scene/growable_array.h"
#include "scene/scene.h"

// The indices of the face being read, gathered before its lists are made,
// so that each list is allocated once and at its size.
struct CornerLists {
    OwnedArray<int32_t> vertex;
    OwnedArray<int32_t> uv;
    OwnedArray<int32_t> normal;
};

struct OBJParse {
    OBJParse(OBJParseContext& c, Mesh& m, const LineReader& r, int64_t size, ChunkNotes* n)
        : context(c), mesh(m), reader(r), fileSize(size), notes(n) {}

    OBJParseContext& context;
    Mesh& mesh;
    const LineReader& reader;
    int64_t fileSize;  // 0 when unknown
    ChunkNotes* notes;  // a chunk's, which leaves the scene alone
    int64_t faceStart = 0;  // where the first face came, for GrowthGuess
    int32_t vertexCapacity = 8;
    int32_t normalCapacity = 8;
    int32_t uvCapacity = 8;
    int32_t faceCapacity = 8;
    int32_t currentMaterial = 0;
    bool normalGiven = false;  // by some corner of a face
    CornerLists corners;
};

// What a "v", "vt" or "vn" line gives, and how many numbers it reads.
enum class VertexData { position, uv, normal };
inline int NumbersOf(VertexData kind) { return kind == VertexData::uv ? 2 : 3; }

// Appends the numbers of such a line, NumbersOf(kind) of `c`, as the
// mesh's next entry of that kind. False when memory runs out.
bool AddVertexData(OBJParse& p, VertexData kind, const double* c);

// The stored indices of one corner: from 0, or -1 for none.
struct StoredCorner {
    int32_t vertex;
    int32_t uv;
    int32_t normal;
};

// The stored indices of the face's corner number `index`; in a chunk, the
// fields that count back are noted. False when memory runs out.
bool StoreCorner(OBJParse& p, const CornerFields& corner, int32_t index, StoredCorner& stored);

// Appends the face whose corners' stored indices are given, once its line
// has been passed. False when memory runs out.
bool AddFace(OBJParse& p, const int32_t* vertex, const int32_t* uv, const int32_t* normal, int32_t count);
