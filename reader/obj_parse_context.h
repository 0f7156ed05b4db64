// What both parsers receive for one parse of an OBJ file.
#pragma once

#include "reader/material_names.h"
#include "reader/obj_read_settings.h"
#include "scene/scene.h"

struct OBJParseContext {
    Scene* scene;          // filled by the parse; the caller's once it succeeds
    const char16_t* path;  // the OBJ file's, borrowed; libraries are found beside it
    OBJReadSettings settings;
    MaterialNames materials{};  // the scene's, by name, for both parsers
};
