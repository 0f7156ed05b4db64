/*
 * Keeps one module-wide state record, refreshes its version flags on system events and passes them
 * to the dialogs with the instance handle.
 */
#include "entry/module_state.h"

#include "dialogs/dialog_environment.h"

OsFlags ClassifyOsVersion(uint32_t packedVersion) {
    const uint32_t major = packedVersion & 0xFF;
    OsFlags flags;
    if ((packedVersion & 0x80000000u) == 0) {
        flags.version4OrLater = major >= 4;
    } else if (major < 4) {
        flags.win32s = true;
    } else {
        // For example, 0x80000004 has the high bit set and major version 4, so it lands here.
        flags.windows95Family = true;
        flags.version4OrLater = true;
    }
    return flags;
}

ModuleState& Module() {
    static ModuleState state;
    return state;
}

void NoteModuleEvent(void* instance, bool processAttach, uint32_t packedVersion) noexcept {
    ModuleState& module = Module();
    if (processAttach) module.instance = instance;
    module.os = ClassifyOsVersion(packedVersion);
    SetDialogEnvironment({module.instance, module.os.windows95Family, module.os.version4OrLater});
}
