// Names between the 8-bit texts of OBJ and MTL files, the plug-in's UTF-16
// paths and the UTF-8 names of systems that take them so, and UTF-16 text
// as the UTF-8 that the reader takes.
#pragma once

#include <cstddef>
#include <string>

// Appends the name's `length` bytes, read as every side reads a name
// (protocol/name_text.h), to the text of out[0, used) and ends it; `used`
// becomes the new length. False, leaving `used` as it was and the units
// after it undefined, when the text and its terminator do not fit
// `capacity` units.
bool AppendName(const char* name, std::size_t length, char16_t* out, std::size_t capacity, std::size_t& used);

// The UTF-8 form of the first `length` units of `path`; false when a
// surrogate is unpaired, as no UTF-8 name stands for it.
bool Utf8Path(const char16_t* path, std::size_t length, std::string& out);

inline constexpr std::size_t kMostUtf8Bytes = 4;
inline bool IsUtf16High(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsUtf16Low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 bytes of `c` (at most U+10FFFF) at `out`; answers how
// many, at most kMostUtf8Bytes.
std::size_t PutUtf8(char32_t c, char* out);

// The character at units[0] of `length` (at least 1) units, and the units
// it takes: a surrogate pair gives its character, an unpaired surrogate
// itself, in one unit.
std::size_t NextUtf16Character(const char16_t* units, std::size_t length, char32_t& c);
