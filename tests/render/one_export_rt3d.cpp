// A rt3d.dll that exports only one of the runtime's two names.
extern "C" __declspec(dllexport) void* __cdecl V4CCreateInstanceRT() { return nullptr; }
