/*
 * Finds objformat.dll beside the test, maps it once for the whole process and copies single
 * resources out of it, so callers own the bytes they get.
 */
#include "tests/resources/module_resources.h"

#include "platform/host/process/module_path.h"

std::wstring ShippedModulePath() { return standin::BesideExecutable(L"objformat.dll"); }

HMODULE ShippedModule() {
    // A failed load is kept as well, so every later lookup answers nothing.
    static const HMODULE module = LoadLibraryExW(ShippedModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

std::optional<Bytes> ResourceBytes(const wchar_t* type, WORD id) {
    const HMODULE module = ShippedModule();
    if (module == nullptr) return std::nullopt;
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), kUsEnglish);
    if (found == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    if (data == nullptr) return std::nullopt;
    return Bytes(data, data + SizeofResource(module, found));
}
