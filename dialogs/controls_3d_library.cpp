/*
 * Loads CTL3D32.DLL when the environment is not version4OrLater, registers the instance and
 * subclasses dialogs through it. What it holds is module-wide and not in the object, so one object
 * at a time is assumed. Without the library the pointers stay null and the calls do nothing.
 */
#include "dialogs/controls_3d_library.h"

#include "dialogs/dialog_environment.h"

namespace {

using RegisterProc = BOOL(WINAPI*)(HANDLE instance);
using SubclassDialogProc = BOOL(WINAPI*)(HWND dialog, DWORD flags);

constexpr DWORD kAllControls = 0xFFFF;

// Module-wide: WM_INITDIALOG reaches the library through it.
struct Library {
    HMODULE module = nullptr;
    HINSTANCE instance = nullptr;
    RegisterProc unregister = nullptr;
    SubclassDialogProc subclassDialog = nullptr;
} held;

template <class Proc>
Proc Routine(const char* name) {
    // Null when the library lacks the name, so each routine is tested before its call.
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(held.module, name)));
}

}  // namespace

Controls3DLibrary::Controls3DLibrary(HINSTANCE instance) {
    if (CurrentDialogEnvironment().version4OrLater) return;
    held.module = LoadLibraryA("CTL3D32.DLL");
    if (held.module == nullptr) return;
    held.instance = instance;
    held.unregister = Routine<RegisterProc>("Ctl3dUnregister");
    held.subclassDialog = Routine<SubclassDialogProc>("Ctl3dSubclassDlgEx");
    if (const auto registerApp = Routine<RegisterProc>("Ctl3dRegister")) registerApp(instance);
}

Controls3DLibrary::~Controls3DLibrary() {
    if (held.module == nullptr) return;
    // Has to come before FreeLibrary, which may unload the routine's code.
    if (held.unregister != nullptr) held.unregister(held.instance);
    FreeLibrary(held.module);
    // Clears the routine pointers too, so a later SubclassDialog does nothing.
    held = Library();
}

void Controls3DLibrary::SubclassDialog(HWND dialog) {
    if (held.subclassDialog != nullptr) held.subclassDialog(dialog, kAllControls);
}
