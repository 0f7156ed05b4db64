// The OBJ file parser: one file becomes a new scene with one mesh and the
// materials that its "usemtl" lines and "mtllib" libraries name. It reads
// the file line by line, or in chunks on several threads when the file is
// large.
#pragma once

#include <cstdio>

#include "reader/obj_parse_context.h"

// Fills the context's scene from its file; false on failure, when the scene
// may hold part of the file and is the caller's to release.
bool ParseOBJFile(OBJParseContext& context);
// The same, for a stream that the caller opened (and closes).
bool ParseOBJStream(OBJParseContext& context, std::FILE* stream);
