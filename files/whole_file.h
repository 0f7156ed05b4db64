// The length of an open file, and the whole of one read into memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// The size of the stream in bytes, told by seeking to its end and back to
// where it was; 0 when it cannot be told, -1 when the stream could not be
// set back.
int64_t StreamSize(std::FILE* stream);

// The whole of a stream just opened, in a new block of `length` bytes (a
// block of one byte for an empty file); false when it cannot be read whole
// or does not fit 32 bits.
bool ReadWholeFile(std::FILE* stream, std::unique_ptr<uint8_t[]>& block, uint32_t& length);
