#include "reader/file_paths.h"

#include <cstring>

#include "files/regular_file.h"
#include "files/text_conversion.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// As the runtime tells them: a name from a root or a drive.
bool IsAbsolute(std::string_view name) {
    return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

std::string_view LastPart(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && !IsSeparator(name[start - 1])) --start;
    return name.substr(start);
}

// Whether the runtime would open a file by the stored name `name`.
bool Found(const char16_t* objPath, std::string_view name) {
    char16_t path[kPathCapacity];
    std::size_t used = 0;
    const bool built = IsAbsolute(name) ? AppendName(name.data(), name.size(), path, kPathCapacity, used)
                                        : BuildLibraryPath(objPath, name.data(), name.size(), path);
    return built && IsRegularFile(path);
}

// The library's folder and the part, in `found`; false when they do not
// fit a map's name.
bool Join(std::string_view folder, std::string_view part, char (&found)[kMapFileNameSize]) {
    if (folder.size() + part.size() >= kMapFileNameSize) return false;
    const std::size_t length = folder.copy(found, folder.size());
    found[length + part.copy(found + length, part.size())] = '\0';
    return true;
}

}  // namespace

bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]) {
    const std::size_t pathLength = WideLength(objPath, kPathCapacity);
    if (pathLength == kPathCapacity) return false;
    std::size_t folder = pathLength;
    while (folder > 0 && objPath[folder - 1] != u'\\' && objPath[folder - 1] != u'/') --folder;
    std::memcpy(out, objPath, folder * sizeof(char16_t));
    return AppendName(name, nameLength, out, kPathCapacity, folder);
}

std::string_view LibraryFolder(std::string_view libraryName) {
    return libraryName.substr(0, libraryName.size() - LastPart(libraryName).size());
}

std::FILE* OpenLibrary(const char16_t* objPath, std::string_view name, const ReaderFiles& files,
                       std::string_view& folder) {
    folder = LibraryFolder(name);
    char16_t path[kPathCapacity];
    if (!BuildLibraryPath(objPath, name.data(), name.size(), path)) return nullptr;
    if (std::FILE* named = files.open(files.context, path); named != nullptr || folder.empty()) return named;
    const std::string_view part = LastPart(name);
    if (part.empty() || !BuildLibraryPath(objPath, part.data(), part.size(), path)) return nullptr;
    std::FILE* beside = files.open(files.context, path);
    if (beside != nullptr) folder = {};
    return beside;
}

std::string_view ResolveMapName(const char16_t* objPath, std::string_view libraryFolder, std::string_view name,
                                char (&found)[kMapFileNameSize]) {
    const auto besideLibrary = [&](std::string_view written) {
        return Join(libraryFolder, written, found) && Found(objPath, {found, libraryFolder.size() + written.size()});
    };
    if (IsAbsolute(name)) {
        if (Found(objPath, name)) return name;
    } else {
        if (!libraryFolder.empty() && besideLibrary(name)) return {found, libraryFolder.size() + name.size()};
        if (Found(objPath, name)) return name;
    }
    // Then by its last part beside the library and beside the model, as a
    // name written on the author's machine, or with folders that the export
    // left behind, is found.
    const std::string_view part = LastPart(name);
    if (part.empty() || part.size() == name.size()) return name;
    if (besideLibrary(part)) return {found, libraryFolder.size() + part.size()};
    if (!libraryFolder.empty() && Found(objPath, part)) return part;
    return name;
}
