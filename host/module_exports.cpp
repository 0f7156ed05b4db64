// The system's entry and the host's one entry point, in every plug-in
// module; the names the host looks up stand in the module's .def file.
#include <windows.h>

#include <cstdint>

#include "dialogs/dialog_environment.h"
#include "host/entry_point.h"
#include "host/host_calls.h"
#include "host/module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    ModuleState& module = Module();
    if (reason == DLL_PROCESS_ATTACH) module.instance = instance;
    module.os = ClassifyOsVersion(GetVersion());
    SetDialogEnvironment({module.instance, module.os.windows95Family, module.os.version4OrLater});
    return TRUE;
}

extern "C" void HOSTCALL ENTRYPOINT1(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    RunEntryPoint(selector, record, data, result);
}
