/*
 * Cuts the running module's path after its last backslash and appends the name, so C:\app\host.exe
 * with x.dll gives C:\app\x.dll.
 */
#include "platform/host/process/module_path.h"

#include <windows.h>

namespace standin {

std::wstring BesideExecutable(const std::wstring& name) {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    // A length equal to the buffer size means the path was truncated, so it cannot be used.
    if (length == 0 || length >= 4096) return name;
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

}  // namespace standin
