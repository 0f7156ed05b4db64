// The shipped module loaded as data, and its resources as bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// objformat.dll beside the test, mapped as data: nothing of it runs.
HMODULE ShippedModule();
std::wstring ShippedModulePath();

// The bytes of a resource in language 1033, or nothing when it is absent.
std::optional<Bytes> ResourceBytes(const wchar_t* type, WORD id);
