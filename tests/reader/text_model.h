// The scanning rules of the reader spelled out step by step, one character
// at a time from a stream and with the C library's number conversions, so
// that the block reader and the fast number routines can be checked
// against them on any input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace model {

// Reads one line into `buffer` of `size` bytes; false when the buffer
// filled up first (the piece is then neither trimmed nor followed further).
bool ReadTextLine(std::FILE* stream, int size, char* buffer);
void TrimLeadingSpace(char* text);
void TrimTrailingSpace(char* text);
// Cuts the next word of `text` into `word`, moving the rest to the front.
bool NextToken(char* word, char* text, bool whiteSpace, char separator);
// "%lf" and "%d": the value stays as it was when the word holds no number,
// and "%d" answers whether it held one.
void ScanDouble(const char* word, double& value);
bool ScanInt(const char* word, int32_t& value);

}  // namespace model

namespace model {

// The text of a file's bytes as the reader takes it: a file that starts
// with a UTF-16 byte-order mark as UTF-8 (an unpaired surrogate, and half
// a unit at the end, as U+FFFD), any other as it stands, on Windows up to
// its first byte 1A, where the system's text mode ends a file.
std::string FileText(const std::string& bytes);

}  // namespace model
