/*
 * Keeps one module-wide record of the loaded library, its two entry points and a count of attached
 * renderers. The first attach works out the folder and tries the load; the outcome is kept for
 * later attaches until the count falls back to 0, when the last detach unloads. System calls go
 * through a table that can be replaced, and instances are made and retired through the resolved
 * entries, so each attach needs one matching detach.
 */
#include "render/runtime_loader.h"

#include "render/wide_text.h"

namespace {

constexpr std::size_t kLibraryPathCapacity = 4096;  // UTF-16 units, terminator included
constexpr std::size_t kDirectoryCapacity = 260;     // the saved current directory

struct RuntimeState {
    void* runtimeModule = nullptr;
    CreateInstanceProc createInstanceEntry = nullptr;
    RetireInstanceProc retireInstanceEntry = nullptr;
    bool runtimeAvailable = false;
    int32_t runtimeUsers = 0;
    const RuntimeLibrarySystem* system = nullptr;  // null: the build's own
};

RuntimeState& State() {
    static RuntimeState state;
    return state;
}

const RuntimeLibrarySystem* System() {
    const RuntimeState& state = State();
    return state.system != nullptr ? state.system : PlatformRuntimeLibrarySystem();
}

// The folder of the host's executable with "required\" after it.
bool RequiredFolder(const RuntimeLibrarySystem& system, WideText<kLibraryPathCapacity>& folder) {
    if (!system.executablePath(folder.Buffer(), folder.capacity) || !folder.Settle()) return false;
    // Scans back to just past the last backslash: C:\App\host.exe has 15 units, end stops at 7,
    // and the folder becomes C:\App\required\.
    std::size_t end = folder.Length();
    while (end > 0 && folder.Text()[end - 1] != u'\\') --end;
    // A path without a folder would make the library's path relative.
    if (end == 0) return false;
    folder.Truncate(end);
    return folder.Append(u"required\\");
}

}  // namespace

bool LoadRuntime(const char16_t* folder) {
    RuntimeState& state = State();
    // A library that is already loaded answers true, whatever folder is passed.
    if (state.runtimeModule != nullptr) return true;
    const RuntimeLibrarySystem* system = System();
    if (system == nullptr || folder == nullptr) return false;

    WideText<kLibraryPathCapacity> library;
    if (!library.Append(folder) || !library.Append(u"rt3d.dll")) return false;
    // A directory that cannot be saved could not be restored.
    WideText<kDirectoryCapacity> saved;
    if (!system->currentDirectory(saved.Buffer(), saved.capacity) || !saved.Settle()) return false;

    system->setCurrentDirectory(folder);
    void* module = system->loadLibrary(library.Text());
    // Restored before the module is tested, so that a failed load also gives the host its
    // directory back.
    system->setCurrentDirectory(saved.Text());
    if (module == nullptr) return false;

    const auto create = reinterpret_cast<CreateInstanceProc>(system->resolve(module, kCreateInstanceExport));
    const auto retire = reinterpret_cast<RetireInstanceProc>(system->resolve(module, kRetireInstanceExport));
    // Nothing is stored in the state until both exports are found, so a failure here leaves no
    // module recorded and a later call can try again.
    if (create == nullptr || retire == nullptr) {
        system->freeLibrary(module);
        return false;
    }
    state.runtimeModule = module;
    state.createInstanceEntry = create;
    state.retireInstanceEntry = retire;
    return true;
}

void UnloadRuntime() {
    RuntimeState& state = State();
    if (state.runtimeModule != nullptr) System()->freeLibrary(state.runtimeModule);
    state.runtimeModule = nullptr;
    state.createInstanceEntry = nullptr;
    state.retireInstanceEntry = nullptr;
}

RuntimeInstance* NewRuntimeInstance() {
    const CreateInstanceProc create = State().createInstanceEntry;
    return create != nullptr ? create() : nullptr;
}

void RetireRuntimeInstance(RuntimeInstance* instance) {
    if (const RetireInstanceProc retire = State().retireInstanceEntry) retire(instance);
}

bool AttachRuntime(Renderer* renderer) {
    RuntimeState& state = State();
    // The load is tried only at a count of 0: after a failure, a second renderer attached beside
    // the first gets no instance and starts no new attempt.
    if (state.runtimeUsers == 0) {
        const RuntimeLibrarySystem* system = System();
        WideText<kLibraryPathCapacity> folder;
        state.runtimeAvailable = system != nullptr && RequiredFolder(*system, folder) && LoadRuntime(folder.Text());
    }
    // Counted even when the load failed, because DetachRuntime uncounts without asking whether
    // there is an instance.
    ++state.runtimeUsers;
    if (state.runtimeAvailable && renderer != nullptr && renderer->instance == nullptr) {
        renderer->instance = NewRuntimeInstance();
    }
    return true;
}

void DetachRuntime(Renderer* renderer) {
    RuntimeState& state = State();
    // Must come before the unload below, which clears the entry that retires instances and frees
    // the library.
    if (renderer != nullptr && renderer->instance != nullptr) RetireRuntimeInstance(renderer->instance);
    --state.runtimeUsers;
    if (renderer != nullptr) renderer->instance = nullptr;
    if (state.runtimeUsers == 0) UnloadRuntime();
}

int32_t RuntimeUsers() { return State().runtimeUsers; }

bool RuntimeLoaded() { return State().runtimeModule != nullptr; }

void UseRuntimeLibrarySystem(const RuntimeLibrarySystem* system) { State().system = system; }
