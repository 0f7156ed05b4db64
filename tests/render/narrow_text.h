// UTF-16 texts of the tests as 8-bit text for messages and logs: ASCII as
// it is, anything else as '?'.
#pragma once

#include <string>

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}
