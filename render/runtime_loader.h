// Loads the 3D runtime rt3d.dll from the "required" folder beside the host's
// executable while renderers use it, and makes and retires its instances.
// The state is module-wide and touched only on the host's calling thread.
#pragma once

#include <cstdint>

#include "protocol/runtime_instance.h"
#include "render/renderer.h"
#include "render/runtime_library.h"

// Loads folder + "rt3d.dll" by its full path, with the current directory set
// to the folder for the load and restored afterwards; true once loaded with
// both exports. A folder must be given: the library is never looked for by
// its bare name.
bool LoadRuntime(const char16_t* folder);
void UnloadRuntime();
RuntimeInstance* NewRuntimeInstance();
void RetireRuntimeInstance(RuntimeInstance* instance);

// Counts the renderer as a user, loads the library for the first user, and
// gives the renderer an instance when the library is there. Always true.
bool AttachRuntime(Renderer* renderer);
// Retires the renderer's instance and uncounts it; the last user unloads.
void DetachRuntime(Renderer* renderer);

// What tests observe and steer: the number of attached renderers, whether a
// library is loaded, and the system the loader works through (null restores
// the build's own). Installing a system is only sound while no library is
// loaded.
int32_t RuntimeUsers();
bool RuntimeLoaded();
void UseRuntimeLibrarySystem(const RuntimeLibrarySystem* system);
