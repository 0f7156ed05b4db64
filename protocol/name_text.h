// How every side of the boundary reads an 8-bit name (a material library's
// or a texture map's file name, as an OBJ or MTL file writes it) as UTF-16,
// so that the plug-in, the host and the runtime mean one file by one name.
//
// A name that is well-formed UTF-8 is read as UTF-8. Any other name is read
// byte for byte, each byte one unit (Latin-1), the single-byte names that
// older tools write. Both keep distinct texts distinct; a replacement
// character would not: "r\xE9d.png" and "r\xE8d.png" would both become
// "r\uFFFDd.png", and two materials would wear one file, or a file nobody
// named.
#pragma once

#include <cstddef>

namespace name_text {

// The character that the well-formed UTF-8 sequence at text[0] encodes, and
// its length; 0 when the bytes there are not one (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a code point
// past U+10FFFF).
inline std::size_t DecodeUtf8(const unsigned char* text, std::size_t left, char32_t& c) {
    const unsigned char lead = text[0];
    std::size_t count;
    char32_t smallest;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
        return 0;
    }
    if (left < count) return 0;
    for (std::size_t k = 1; k < count; ++k) {
        if ((text[k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (text[k] & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return count;
}

inline bool IsWellFormedUtf8(const unsigned char* text, std::size_t length) {
    char32_t c;
    for (std::size_t at = 0; at < length;) {
        const std::size_t taken = DecodeUtf8(text + at, length - at, c);
        if (taken == 0) return false;
        at += taken;
    }
    return true;
}

}  // namespace name_text

// Hands the UTF-16 units of the name's `length` bytes to `put`, in order.
template <class Put>
void WidenName(const char* name, std::size_t length, Put&& put) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    if (!name_text::IsWellFormedUtf8(bytes, length)) {
        for (std::size_t at = 0; at < length; ++at) put(static_cast<char16_t>(bytes[at]));
        return;
    }
    for (std::size_t at = 0; at < length;) {
        char32_t c = 0;
        at += name_text::DecodeUtf8(bytes + at, length - at, c);
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
}
