// The controls of the plug-in module built with the failing AllocBlock of
// the tests in place of the shipped one: everything else is the shipped
// module, so every allocation of the reader and the descriptor code can be
// made to fail from the host's side of the boundary.
#include <cstdint>

#include "protocol/calling_convention.h"
#include "tests/common/failing_alloc.h"

extern "C" {

// Negative: never fail again.
__declspec(dllexport) void HOSTCALL FailingAllocFailAfter(int32_t allowed) {
    if (allowed < 0) {
        failing_alloc::Reset();
    } else {
        failing_alloc::FailAfter(static_cast<std::size_t>(allowed));
    }
}

__declspec(dllexport) int32_t HOSTCALL FailingAllocCalls() { return static_cast<int32_t>(failing_alloc::Calls()); }

}  // extern "C"
