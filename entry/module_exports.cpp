// Everything objformat.dll exports: the system's entry, the host's one entry
// point over the shipped collaborators, and the dialog procedures. The names
// the host looks up stand in objformat.def.
#include <windows.h>

#include <cstdint>

#include "dialogs/dialog_procedures.h"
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

// The image-size dialog's procedure, exported as OBJProc and OBJAdvancedProc.
extern "C" INT_PTR CALLBACK OBJProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SizeDialogProc(dialog, message, wParam, lParam);
}

// Exported as AboutDlgProc: the support library's own, passed straight through.
extern "C" INT_PTR CALLBACK PassAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SupportAboutProc(dialog, message, wParam, lParam);
}
