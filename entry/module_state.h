// State kept for the life of the loaded module, not per call. The host calls
// on one thread, one call at a time, so none of it is locked.
#pragma once

#include <cstdint>

#include "descriptor/held_services.h"

struct OsFlags {
    bool windows95Family = false;
    bool win32s = false;
    bool version4OrLater = false;
};

// Classifies the system from the packed version number that GetVersion
// gives (low byte major version, high bit set outside the NT family).
OsFlags ClassifyOsVersion(uint32_t packedVersion);

struct ModuleState {
    void* instance = nullptr;  // the module's instance handle, set on process attach
    OsFlags os;
    // The descriptor services held by read continue, null when not held.
    HeldServicePointers descriptorServices;
};

ModuleState& Module();

// What a module's system entry records: the instance handle on process
// attach, and on every call the system's classification.
void NoteModuleEvent(void* instance, bool processAttach, uint32_t packedVersion) noexcept;
