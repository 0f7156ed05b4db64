#include "reader/file_paths.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::size_t Utf16Length(const char16_t* text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n] != 0) ++n;
    return n;
}

// Decodes one UTF-8 character at text[i]; answers its length in bytes, or 0
// when the bytes there are not valid UTF-8.
std::size_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t i, char32_t& c) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t count;
    char32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) count = 2, c = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) count = 3, c = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) count = 4, c = lead & 0x07, min = 0x10000;
    else return 0;
    if (length - i < count) return 0;
    for (std::size_t k = 1; k < count; ++k) {
        if ((text[i + k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (text[i + k] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return count;
}

bool IsValidUtf8(const unsigned char* text, std::size_t length) {
    char32_t c;
    for (std::size_t i = 0; i < length;) {
        const std::size_t n = DecodeUtf8(text, length, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

bool BuildLibraryPath(const char16_t* objPath, const char* name, std::size_t nameLength,
                      char16_t (&out)[kPathCapacity]) {
    const std::size_t pathLength = Utf16Length(objPath, kPathCapacity);
    if (pathLength == kPathCapacity) return false;
    std::size_t folder = pathLength;
    while (folder > 0 && objPath[folder - 1] != u'\\' && objPath[folder - 1] != u'/') --folder;
    std::memcpy(out, objPath, folder * sizeof(char16_t));

    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    const bool utf8 = IsValidUtf8(bytes, nameLength);
    std::size_t n = folder;
    for (std::size_t i = 0; i < nameLength;) {
        char32_t c = bytes[i];
        i += utf8 ? DecodeUtf8(bytes, nameLength, i, c) : 1;
        const std::size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units >= kPathCapacity) return false;
        if (units == 2) {
            out[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(c);
        }
    }
    out[n] = 0;
    return true;
}

#ifdef _WIN32

static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// A device name such as CON or COM1 names the device in any folder and with
// any extension, and a path in the device namespace (\\.\) names a device or
// a pipe. Opening one can take the console, wait for a serial line or start
// a helper process, so such names are refused before the system sees them.
bool NamesDevice(const char16_t* path, std::size_t length) {
    if (length >= 4 && path[0] == u'\\' && path[1] == u'\\' && path[2] == u'.' && path[3] == u'\\') return true;
    std::size_t start = length;
    while (start > 0 && path[start - 1] != u'\\' && path[start - 1] != u'/' && path[start - 1] != u':') --start;
    std::size_t end = start;
    while (end < length && path[end] != u'.' && path[end] != u' ' && path[end] != u':') ++end;
    char16_t base[8] = {};
    const std::size_t size = end - start;
    if (size < 3 || size > 7) return false;
    for (std::size_t i = 0; i < size; ++i) base[i] = Upper(path[start + i]);
    const std::u16string_view name(base, size);
    for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (name == device) return true;
    }
    return size == 4 && (name.substr(0, 3) == u"COM" || name.substr(0, 3) == u"LPT") && base[3] >= u'0' &&
           base[3] <= u'9';
}

}  // namespace

// Reading the console or a pipe waits for input: a name that is no device
// is opened first, without reading, and kept only when it is a file on
// disk. A folder does not open at all without backup semantics.
std::FILE* OpenTextFile(const char16_t* path) {
    const std::size_t length = Utf16Length(path, kPathCapacity);
    if (length == kPathCapacity || NamesDevice(path, length)) return nullptr;
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_TEXT);
    if (descriptor == -1) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "r");
    if (stream == nullptr) _close(descriptor);  // closes the handle too
    return stream;
}

#else

// The system's narrow form of a path is UTF-8.
std::FILE* OpenTextFile(const char16_t* path) {
    const std::size_t length = Utf16Length(path, kPathCapacity);
    if (length == kPathCapacity) return nullptr;
    char narrow[kPathCapacity * 3 + 1];
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return nullptr;  // a lone surrogate names no file
        }
        if (c < 0x80) {
            narrow[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            narrow[n++] = static_cast<char>(0xC0 | (c >> 6));
            narrow[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            narrow[n++] = static_cast<char>(0xE0 | (c >> 12));
            narrow[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow[n++] = static_cast<char>(0xF0 | (c >> 18));
            narrow[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            narrow[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    narrow[n] = '\0';
    // Opening a FIFO for reading waits for a writer unless it does not block.
    const int descriptor = open(narrow, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor == -1) return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "r");
    if (stream == nullptr) close(descriptor);
    return stream;
}

#endif
