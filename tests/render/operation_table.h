// Calls an object's virtual operations by their position in its operation
// table, as the runtime and the bridge call each other across the module
// boundary: a slip of one position in a class shows up as a wrong call.
#pragma once

#include <cstddef>

// Member functions of the 32-bit Windows build take the object in ECX; the
// compiler applies the convention to a plain function type too, and only
// remarks on it under -Wpedantic.
#if defined(_WIN32) && defined(__i386__)
#define MEMBERCALL __attribute__((thiscall))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#else
#define MEMBERCALL
#endif

template <class Result, class... Arguments>
Result CallAtPosition(void* object, std::size_t position, Arguments... arguments) {
    using Operation = Result(MEMBERCALL*)(void*, Arguments...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Operation>(table[position])(object, arguments...);
}

#if defined(_WIN32) && defined(__i386__)
#pragma GCC diagnostic pop
#endif
