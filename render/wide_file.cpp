/*
 * Opens a file by its UTF-16 name and hands it on only if it is a regular file.
 * OpenRegularFileForReading calls the platform's OpenByName: Windows takes the name unit for unit,
 * other systems get it through Utf8. The caller owns the returned FILE and closes it.
 */
#include "render/wide_file.h"

#include <sys/stat.h>

#if defined(_WIN32)
#include <wchar.h>
#else
#include <string>
#endif

namespace {

#if defined(_WIN32)
// The cast in OpenByName relies on both unit types having the same size.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::FILE* OpenByName(const char16_t* name) { return _wfopen(reinterpret_cast<const wchar_t*>(name), L"rb"); }
#else
// The file system takes UTF-8 here; unpaired surrogates become U+FFFD.
std::string Utf8(const char16_t* text) {
    std::string out;
    for (std::size_t i = 0; text[i] != u'\0'; ++i) {
        char32_t c = text[i];
        // Reading text[i + 1] stays in bounds, as it is at worst the terminator. Example: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::FILE* OpenByName(const char16_t* name) { return std::fopen(Utf8(name).c_str(), "rb"); }
#endif

}  // namespace

std::FILE* OpenRegularFileForReading(const char16_t* name) {
    std::FILE* file = OpenByName(name);
    if (file == nullptr) return nullptr;
    // Directories, devices and pipes are no files to read whole.
    struct stat status;
    // Asks about the open handle, not the name, since fopen can succeed on a directory.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
