// Builds without Windows load no runtime of their own; tests install one.
#include "render/runtime_library.h"

const RuntimeLibrarySystem* PlatformRuntimeLibrarySystem() { return nullptr; }
