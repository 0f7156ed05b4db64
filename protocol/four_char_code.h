// Four-character codes: the keys and class codes of descriptors, scripting
// keys and property names. A code is a 32-bit value whose first character is
// the most significant byte; shorter keys are padded with blanks ('Nm  ').
#pragma once

#include <cstddef>
#include <cstdint>

using FourCC = uint32_t;

consteval FourCC operator""_fcc(const char* text, std::size_t length) {
    if (length != 4) throw "a four-character code has four characters";
    return static_cast<FourCC>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<FourCC>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<FourCC>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<FourCC>(static_cast<unsigned char>(text[3]));
}

static_assert("VrsM"_fcc == 0x5672734Du);
static_assert("Wdth"_fcc == 0x57647468u);
static_assert("Nm  "_fcc == 0x4E6D2020u);
