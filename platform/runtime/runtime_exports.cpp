// rt3d.dll, the host's 3D runtime. Its renderer comes later: until then it
// makes no instance, so a plug-in renders without one (its fallback
// pattern), exactly as when the runtime cannot create an instance.
#include <cstdint>

extern "C" __declspec(dllexport) void* __cdecl V4CCreateInstanceRT() { return nullptr; }

extern "C" __declspec(dllexport) void __cdecl V4CRetireInstanceRT(void*) {}
