#include "reader/file_paths.h"

#include <cstring>

#include "files/text_conversion.h"

bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]) {
    const std::size_t pathLength = WideLength(objPath, kPathCapacity);
    if (pathLength == kPathCapacity) return false;
    std::size_t folder = pathLength;
    while (folder > 0 && objPath[folder - 1] != u'\\' && objPath[folder - 1] != u'/') --folder;
    std::memcpy(out, objPath, folder * sizeof(char16_t));
    return AppendName(name, nameLength, out, kPathCapacity, folder);
}
