// Called on the host's thread, through the instance, when the plug-in hands
// over its scene; the work on the meshes is shared with the drawing threads.
// A stage of its own because the records are read here alone, once: every
// later stage sees only the prepared scene.
//
// Reading the plug-in's scene records in place into a PreparedScene.
//
// Everything read is checked before it is used: counts below 0 count as 0,
// a null array counts as empty whatever its count says, every index is
// checked against its array, faces need three corners, each record of a
// list is read once (so a list that leads back into itself ends), and a
// face that cannot be drawn is skipped rather than guessed at. Arrays are
// trusted to hold as many elements as their counts say: that pairing is the
// records' contract and the one thing that cannot be checked from here.
#pragma once

#include <string>

#include "platform/runtime/core/scene/prepared_scene.h"
#include "protocol/scene_records.h"
#include "threads/worker_pool.h"

namespace rt3d {

// Fills `out` from `scene`, sharing the work among the pool's threads. Map
// file names are resolved against `documentFolder` (ending in a separator,
// or empty). When every drawn face's material is too transparent to leave
// a trace, those materials are made opaque and `out.drawnOpaque` says so.
// Throws std::bad_alloc when the scene does not fit in memory.
void IngestScene(const Scene& scene, const std::u16string& documentFolder, WorkerPool& pool, PreparedScene& out);

// The folder of a document path (up to and including its last separator).
std::u16string FolderOf(const std::u16string& path);

// A map file name (8-bit text, read as protocol/name_text.h says) resolved
// against a folder unless it is absolute.
std::u16string ResolveMapName(const char* name, std::size_t length, const std::u16string& folder);

}  // namespace rt3d
