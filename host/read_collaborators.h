// What read continue builds on: the OBJ reader, the descriptor writer and the
// scene model. Each is linked in from its own library.
#pragma once

#include <cstdint>

#include "host/host_calls.h"
#include "scene/descriptor_services.h"

struct Scene;

// A new scene owned by the caller, or null when the file cannot be read.
Scene* LoadOBJScene(const char16_t* path);

// Turns the scene into one host handle at *where; nonzero on success, 0 on
// failure (also for a missing scene).
int16_t WriteSceneDescriptor(const void* descriptorService, const void* listService, const Scene* scene,
                             HostHandle* where);

void FreeScene(Scene* scene);
