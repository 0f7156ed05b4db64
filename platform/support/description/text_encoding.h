// Single-byte texts of a description in the 16-bit characters that dialog
// templates and the font measure.
#pragma once

#include <string>
#include <string_view>

namespace dialog_description {

// Code page 1252 (Western European, what language 1033 writes with) to
// UTF-16. Its five unassigned bytes stay as the code points of their value.
std::u16string Utf16FromCodePage1252(std::string_view text);

}  // namespace dialog_description
