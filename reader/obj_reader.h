// The reader's one entry: an OBJ file, with the MTL libraries that it names,
// becomes a new scene. It reads the file line by line, or in chunks on
// several threads when the file is large (reader/obj_chunks.h).
#pragma once

#include <cstddef>

#include "reader/obj_read_settings.h"

struct Scene;

// A new scene owned by the caller and released with FreeScene, or null when
// the file cannot be read or memory runs out. The path is zero-terminated
// UTF-16.
Scene* LoadOBJScene(const char16_t* path);

// The same, with the number of bytes that each read of the OBJ file and its
// libraries takes; tests make it small so that lines cross reads.
Scene* LoadOBJScene(const char16_t* path, std::size_t readBlockSize);

// The same, read as the settings say; the model and its libraries open
// through `settings.files`.
Scene* LoadOBJScene(const char16_t* path, const OBJReadSettings& settings);
