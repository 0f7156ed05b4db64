// The runtime library's two exports. In rt3d.dll they are exported by these
// plain names; natively they are ordinary functions of the runtime_native
// library, for the tests and the benchmark.
#pragma once

#include "protocol/runtime_instance.h"

extern "C" {
// A new instance drawing with the thread count RT3D_THREADS asks for (one
// per core when unset), or null when it cannot be made.
RuntimeInstance* HOSTCALL V4CCreateInstanceRT();
// Ends an instance made by V4CCreateInstanceRT; null is ignored.
void HOSTCALL V4CRetireInstanceRT(RuntimeInstance* instance);
}
