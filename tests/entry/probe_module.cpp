// The probe build's exports: the real entry over the probe's doubles.
#include <windows.h>

#include <cstdint>

#include "entry/entry_point.h"
#include "entry/module_state.h"
#include "protocol/calling_convention.h"
#include "tests/entry/probe_collaborators.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    NoteModuleEvent(instance, reason == DLL_PROCESS_ATTACH, GetVersion());
    return TRUE;
}

extern "C" void HOSTCALL ENTRYPOINT1(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    RunEntryPoint(selector, record, data, result, ProbeCollaborators());
}
