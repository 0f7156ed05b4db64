// Everything objformat.dll exports: the system's entry and the host's one
// entry point, over the shipped collaborators. The names the host looks up
// stand in objformat.def.
#include <windows.h>

#include <cstdint>

#include "entry/collaborators.h"
#include "entry/entry_point.h"
#include "entry/module_state.h"
#include "protocol/calling_convention.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    NoteModuleEvent(instance, reason == DLL_PROCESS_ATTACH, GetVersion());
    return TRUE;
}

extern "C" void HOSTCALL ENTRYPOINT1(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    RunEntryPoint(selector, record, data, result, ShippedCollaborators());
}
