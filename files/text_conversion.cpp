/*
 * Converts names and paths between 8-bit text, UTF-16 and UTF-8, keeping no state between calls.
 * AppendName widens a name into the caller's buffer and moves the used length last, so a failure
 * leaves the old length. Utf8Path steps through a path with NextUtf16Character and passes each
 * character to PutUtf8, refusing the path at a lone surrogate.
 */
#include "files/text_conversion.h"

#include "protocol/name_text.h"

bool AppendName(const char* name, std::size_t length, char16_t* out, std::size_t capacity, std::size_t& used) {
    std::size_t end = used;
    bool fits = true;
    WidenName(name, length, [&](char16_t unit) {
        // The + 1 keeps a unit for the terminator: capacity 4 takes three units.
        if (end + 1 >= capacity) fits = false;
        if (fits) out[end++] = unit;
    });
    // An empty name never runs the callback, so a full buffer is caught here.
    if (!fits || end >= capacity) return false;
    out[end] = u'\0';
    used = end;
    return true;
}

std::size_t PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::size_t NextUtf16Character(const char16_t* units, std::size_t length, char32_t& c) {
    c = units[0];
    if (IsUtf16High(units[0]) && length > 1 && IsUtf16Low(units[1])) {
        // D83D DE00 gives 10000 + F400 + 200 = 1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (units[1] - 0xDC00);
        return 2;
    }
    return 1;
}

bool Utf8Path(const char16_t* path, std::size_t length, std::string& out) {
    out.clear();
    char bytes[kMostUtf8Bytes];
    for (std::size_t i = 0; i < length;) {
        char32_t c;
        i += NextUtf16Character(path + i, length - i, c);
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        out.append(bytes, PutUtf8(c, bytes));
    }
    return true;
}
