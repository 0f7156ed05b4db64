// The in-memory scene and the routines that make and release it; the
// records themselves are the runtime's interface.
#pragma once

#include <cstddef>

#include "protocol/scene_records.h"

// Gives a scene whose bytes are all 0 its initial scene-wide values.
Scene* InitScene(Scene* scene);

// Releases the scene and every record and array it owns; null is ignored.
void FreeScene(Scene* scene);

// Releases the arrays that the mesh owns, with the faces' index arrays,
// but not the mesh record.
void FreeMeshArrays(Mesh& mesh);

// Releases the four index arrays of the face, and nothing else.
void FreeFaceIndices(Face& face);

// Releases the index arrays of the faces [begin, end) of the block `faces`
// that are blocks of their own, and leaves the faces as they are: their
// words still name the arrays, so the faces go next without them (by
// FreeMeshArrays once the mesh's face count is 0).
void ReleaseFaceLists(const Face* faces, int32_t begin, int32_t end);

// Allocates and zero-fills a record or array with AllocBlock; null when
// memory runs out.
void* AllocZeroed(std::size_t size);
