// The runtime loader's system calls on Windows.
#include <windows.h>

#include "render/runtime_library.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

DWORD Capacity(std::size_t capacity) { return static_cast<DWORD>(capacity); }

bool ExecutablePath(char16_t* path, std::size_t capacity) {
    // The process's own module, not the plug-in's: the runtime belongs to the host.
    const DWORD length = GetModuleFileNameW(nullptr, Wide(path), Capacity(capacity));
    return length != 0 && length < capacity;
}

bool CurrentDirectory(char16_t* folder, std::size_t capacity) {
    const DWORD length = GetCurrentDirectoryW(Capacity(capacity), Wide(folder));
    return length != 0 && length < capacity;
}

bool SetDirectory(const char16_t* folder) { return SetCurrentDirectoryW(Wide(folder)) != 0; }

void* LoadByFullPath(const char16_t* fullPath) {
    // By full path only: the bare name would also be looked for in the
    // application's folder, the system folders and the current directory.
    // The library's own dependencies come from its folder.
    return LoadLibraryExW(Wide(fullPath), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* Resolve(void* library, const char* exportName) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), exportName));
}

void Free(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

constexpr RuntimeLibrarySystem kWindows = {
    ExecutablePath, CurrentDirectory, SetDirectory, LoadByFullPath, Resolve, Free,
};

}  // namespace

const RuntimeLibrarySystem* PlatformRuntimeLibrarySystem() { return &kWindows; }
