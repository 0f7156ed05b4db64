// What read continue builds on: the OBJ reader, the descriptor writer with
// the host's descriptor services, and the scene model. Each is linked in
// from its own library.
#pragma once

#include "scene/descriptor_services.h"
#include "scene/descriptor_writer.h"
#include "scene/scene.h"

// A new scene owned by the caller, or null when the file cannot be read.
Scene* LoadOBJScene(const char16_t* path);
