// What the runtime loader asks of the operating system, as one table, so the
// loader's logic is the same in every build and tests can stand in for the
// system. Texts are UTF-16 and zero-terminated; capacities count units with
// the terminator.
#pragma once

#include <cstddef>

struct RuntimeLibrarySystem {
    // The full path of the host process's executable; false when it cannot
    // be had or does not fit.
    bool (*executablePath)(char16_t* path, std::size_t capacity);
    bool (*currentDirectory)(char16_t* folder, std::size_t capacity);
    bool (*setCurrentDirectory)(const char16_t* folder);
    // Loads the library at this full path, taking its own dependencies from
    // its folder; null when it cannot.
    void* (*loadLibrary)(const char16_t* fullPath);
    void* (*resolve)(void* library, const char* exportName);
    void (*freeLibrary)(void* library);
};

// The build's own system: Windows in the 32-bit plug-in; elsewhere none, so
// no runtime loads and bands get the fallback pattern.
const RuntimeLibrarySystem* PlatformRuntimeLibrarySystem();
