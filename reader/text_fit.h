// Names and file names go into fixed record fields. A longer text is cut to
// the field's size less one byte, and the cut never splits a UTF-8
// character: its bytes go, whole, with the rest.
#pragma once

#include <cstddef>

// Copies `text` (of `length` bytes, no zero byte inside) into `field` of
// `fieldSize` bytes, terminated; answers the number of bytes kept.
std::size_t FitText(char* field, std::size_t fieldSize, const char* text, std::size_t length);
