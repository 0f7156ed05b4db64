// The MTL material-library parser: a library's definitions overwrite the
// values of the scene's materials of the same names, which are added when
// the scene has none yet.
#pragma once

#include <cstdio>
#include <string_view>

#include "reader/obj_parse_context.h"

// Reads the library from a stream that the caller opened (and closes) into
// the context's scene; `folder` is the library's as the OBJ file names it
// (LibraryFolder, reader/file_paths.h), where its maps are looked for
// first. A library whose reading breaks off is skipped for what remains of
// it. False only when memory runs out.
bool ParseMTLStream(OBJParseContext& context, std::FILE* stream, std::string_view folder = {});
