// Names between the 8-bit texts of OBJ and MTL files, the plug-in's UTF-16
// paths and the UTF-8 names of systems that take them so.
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
