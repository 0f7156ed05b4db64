// The OBJ statement loop that both ways of reading a file share: the whole
// stream on the calling thread, or one chunk of it on a worker, which fills
// a mesh of its own and notes what it cannot settle alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/chunk_notes.h"
#include "reader/obj_parse_context.h"
#include "reader/text_scan.h"
#include "scene/scene.h"

// Reads lines until the reader's end into `mesh`. With `notes`, the lines
// that need the scene are noted instead, and the scene is not touched.
// `size` is the number of bytes the reader holds, 0 when unknown. False
// when memory runs out. `normalGiven` is set when some corner of a face
// gave a normal index, and otherwise left as it was.
bool ParseOBJLines(OBJParseContext& context, Mesh& mesh, LineReader& reader, int64_t size, ChunkNotes* notes,
                   bool& normalGiven);

// What "usemtl" does: `current` becomes the index of the material of that
// name, added when it is new. False when memory runs out.
bool SelectMaterial(OBJParseContext& context, const char* name, int32_t& current);
// What "mtllib" does with its first word: the library beside the OBJ file
// is read into the scene. False when memory runs out.
bool ReadNamedLibrary(OBJParseContext& context, const char* name, std::size_t length);
