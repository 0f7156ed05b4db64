// The recording runtime as a library of its own, for the Windows tests to
// place as required\rt3d.dll beside their executable. It notes the current
// directory at the moment it is loaded.
#include <windows.h>

#include "tests/render/recording_runtime.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        RecordingState& state = *RecordingRuntimeState();
        ResetRecording(state);
        GetCurrentDirectoryW(260, reinterpret_cast<wchar_t*>(state.directoryAtLoad));
    }
    return TRUE;
}
