#include "files/device_names.h"

#include <string_view>

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// \\.\ and \\?\, and \??\: the system hands the rest of such a name to
// its object namespace untouched, where pipes and devices live beside files.
bool InDeviceNamespace(const char16_t* path, std::size_t length) {
    if (length < 4 || !IsSeparator(path[0]) || !IsSeparator(path[3])) return false;
    const bool dosDevices = IsSeparator(path[1]) && (path[2] == u'.' || path[2] == u'?');
    return dosDevices || (path[1] == u'?' && path[2] == u'?');
}

}  // namespace

bool NamesDevice(const char16_t* path, std::size_t length) {
    if (InDeviceNamespace(path, length)) return true;
    std::size_t start = length;
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    if (start == 0 && length >= 2 && path[1] == u':') start = 2;  // a drive's current folder, as in C:CON
    std::size_t end = start;
    while (end < length && path[end] != u'.' && path[end] != u' ' && path[end] != u':') ++end;
    const std::size_t size = end - start;
    if (size < 3 || size > 7) return false;
    char16_t base[7] = {};
    for (std::size_t i = 0; i < size; ++i) base[i] = Upper(path[start + i]);
    const std::u16string_view name(base, size);
    for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (name == device) return true;
    }
    return size == 4 && (name.substr(0, 3) == u"COM" || name.substr(0, 3) == u"LPT") && base[3] >= u'1' &&
           base[3] <= u'9';
}
