// rt3d.dll, the host's 3D runtime. Its renderer comes later: until then it
// makes no instance, which a plug-in meets as a runtime that cannot create
// one. This build's plug-in does not load the runtime at all yet: its
// command 100 starts no renderer, so an open that wants rows ends with
// errCannotRead.
#include <cstdint>

extern "C" __declspec(dllexport) void* __cdecl V4CCreateInstanceRT() { return nullptr; }

extern "C" __declspec(dllexport) void __cdecl V4CRetireInstanceRT(void*) {}
