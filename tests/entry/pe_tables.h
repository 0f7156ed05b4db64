// The names a 32-bit PE file (a DLL or an executable) exports and imports,
// read from its bytes with no help from the system's loader, so that a test
// sees the tables exactly as a loader on any Windows would.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

struct PeTables {
    // Names in the export directory; `unnamedExports` counts entries of its
    // address table that no name points at (exported by ordinal only).
    std::set<std::string> exports;
    int unnamedExports = 0;
    // By the DLL's name as written in the import directory: the names
    // imported from it, an ordinal import as "#N".
    std::map<std::string, std::set<std::string>> imports;
};

// False, with the reason, when the file cannot be read or its tables lie
// outside it.
bool ReadPeTables(const std::filesystem::path& file, PeTables& tables, std::string& reason);
