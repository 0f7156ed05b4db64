#include "platform/runtime/instance/runtime_exports.h"

#include "platform/runtime/core/worker_pool.h"
#include "platform/runtime/instance/software_instance.h"

// The library unloads when its loader frees it, as a real runtime does: an
// instance's drawing threads end when it is retired, and nothing else of
// the library's outlives its last instance.
#if defined(_WIN32)
#define RT3D_EXPORT __declspec(dllexport)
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
