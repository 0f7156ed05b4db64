#include "platform/runtime/instance/runtime_exports.h"

#include "platform/runtime/core/worker_pool.h"
#include "platform/runtime/instance/software_instance.h"

#if defined(_WIN32)
#include <windows.h>
#define RT3D_EXPORT __declspec(dllexport)

// Once loaded the library stays in the process, and a host's FreeLibrary
// only drops its reference. Its statically linked thread library cannot be
// unloaded cleanly: every load and unload would leave a thread-local slot,
// a few handles and some memory behind, and a host that renders a thousand
// documents, loading the runtime for each, would run out of slots and abort.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&V4CCreateInstanceRT), &pinned);
    }
    return TRUE;
}
#else
#define RT3D_EXPORT
#endif

extern "C" RT3D_EXPORT RuntimeInstance* HOSTCALL V4CCreateInstanceRT() {
    try {
        return new rt3d::SoftwareInstance(rt3d::ConfiguredThreads());
    } catch (...) {
        return nullptr;
    }
}

extern "C" RT3D_EXPORT void HOSTCALL V4CRetireInstanceRT(RuntimeInstance* instance) {
    // Only this library makes instances, so each is a SoftwareInstance.
    delete static_cast<rt3d::SoftwareInstance*>(instance);
}
