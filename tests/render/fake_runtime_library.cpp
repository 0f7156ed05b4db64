/*
 * Answers the runtime loader's system calls from one shared state, which a test fills with paths
 * and libraries and reads back as events. A FakeSystemScope resets that state and installs the
 * function table, so it must exist before a test changes the state. A library handle is a heap
 * entry that FreeLibrary deletes.
 */
#include "tests/render/fake_runtime_library.h"

#include <algorithm>

#include "protocol/runtime_instance.h"
#include "render/runtime_loader.h"
#include "tests/render/recording_runtime.h"

namespace {

FakeSystemState state;

// A loaded library is its entry in the map.
struct LoadedLibrary {
    // A copy taken at load: changing the map afterwards does not alter a library already loaded.
    FakeExports exports;
};

bool ExecutablePath(char16_t* path, std::size_t capacity) {
    // With >= there is room for the terminator: 259 units fit a capacity of 260, 260 units do not.
    if (!state.executablePathAvailable || state.executablePath.size() >= capacity) return false;
    std::copy(state.executablePath.begin(), state.executablePath.end(), path);
    path[state.executablePath.size()] = u'\0';
    return true;
}

bool CurrentDirectory(char16_t* folder, std::size_t capacity) {
    if (state.currentDirectory.size() >= capacity) return false;
    std::copy(state.currentDirectory.begin(), state.currentDirectory.end(), folder);
    folder[state.currentDirectory.size()] = u'\0';
    return true;
}

bool SetCurrentDirectory(const char16_t* folder) {
    state.currentDirectory = folder;
    state.events.push_back("cd " + Narrow(state.currentDirectory));
    return true;
}

void* LoadLibrary(const char16_t* fullPath) {
    const std::u16string path = fullPath;
    // Recorded before the lookup, so a failed load leaves its line as well.
    state.events.push_back("load " + Narrow(path));
    const auto found = state.libraries.find(path);
    if (found == state.libraries.end()) return nullptr;
    ++state.loadedLibraries;
    return new LoadedLibrary{found->second};
}

void* Resolve(void* library, const char* exportName) {
    const FakeExports exports = static_cast<LoadedLibrary*>(library)->exports;
    const std::string name = exportName;
    // Both and CreateOnly answer here; the retire export below needs Both.
    if (name == kCreateInstanceExport && exports != FakeExports::None) {
        return reinterpret_cast<void*>(state.createEntry != nullptr ? state.createEntry : &RecordingCreateInstance);
    }
    if (name == kRetireInstanceExport && exports == FakeExports::Both) {
        return reinterpret_cast<void*>(state.retireEntry != nullptr ? state.retireEntry : &RecordingRetireInstance);
    }
    return nullptr;
}

void FreeLibrary(void* library) {
    state.events.push_back("free");
    --state.loadedLibraries;
    delete static_cast<LoadedLibrary*>(library);
}

constexpr RuntimeLibrarySystem kFake = {ExecutablePath, CurrentDirectory, SetCurrentDirectory,
                                        LoadLibrary, Resolve, FreeLibrary};

}  // namespace

FakeSystemState& FakeSystem() { return state; }

FakeSystemScope::FakeSystemScope() {
    // Resetting before installing means the loader first meets the default paths, no libraries and
    // an empty event list.
    state = FakeSystemState{};
    ResetRecording(*RecordingRuntimeState());
    UseRuntimeLibrarySystem(&kFake);
}

FakeSystemScope::~FakeSystemScope() { UseRuntimeLibrarySystem(nullptr); }
