// Calls an object's virtual operations by their position in its operation
// table, as the runtime and the bridge call each other across the module
// boundary: a slip of one position in a class shows up as a wrong call.
#pragma once

#include <cstddef>

#if defined(_WIN32) && defined(__i386__)
#define MEMBERCALL __attribute__((thiscall))
#else
#define MEMBERCALL
#endif

template <class Result, class... Arguments>
Result CallAtPosition(void* object, std::size_t position, Arguments... arguments) {
    using Operation = Result(MEMBERCALL*)(void*, Arguments...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Operation>(table[position])(object, arguments...);
}
