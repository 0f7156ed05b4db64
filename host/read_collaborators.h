// What read continue builds on: the OBJ reader, the descriptor writer and the
// scene model. Each is linked in from its own library.
#pragma once

#include <cstdint>

#include "host/host_calls.h"
#include "reader/obj_reader.h"

struct Scene;

// Turns the scene into one host handle at *where; nonzero on success, 0 on
// failure (also for a missing scene).
int16_t WriteSceneDescriptor(const void* descriptorService, const void* listService, const Scene* scene,
                             HostHandle* where);

void FreeScene(Scene* scene);

inline constexpr const char* kDescriptorServiceName = "df135115-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kDescriptorServiceVersion = 2;
inline constexpr const char* kListServiceName = "df135116-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t kListServiceVersion = 1;
