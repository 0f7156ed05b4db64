// Reading and writing the byte conventions of the host's resources:
// little-endian integers, four-character codes stored as integers (their
// characters reversed in the file), texts after one length byte.
#pragma once

#include <cstdint>
#include <string>

#include "tests/resources/module_resources.h"

// A four-character code's value: its first character is the high byte.
uint32_t Code(const char (&text)[5]);

// Expected bytes, built item by item.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& Int16(int32_t value);
    ByteWriter& Int32(int64_t value);
    ByteWriter& Byte(uint8_t value);
    ByteWriter& FourCC(const char (&text)[5]);
    ByteWriter& Chars(const std::string& text);  // in reading order, no terminator
    ByteWriter& LengthPrefixed(const std::string& text);
    ByteWriter& Zeros(size_t count);
};

// Reads items from the front of a resource; a read past its end sets
// `overrun` and answers zeros, so a short resource fails its checks
// instead of reading outside it.
class ByteReader {
public:
    explicit ByteReader(const Bytes& bytes) : bytes_(bytes) {}
    int16_t Int16();
    int32_t Int32();
    uint8_t Byte();
    std::string LengthPrefixed();
    Bytes Take(size_t count);
    size_t Remaining() const { return bytes_.size() - at_; }
    bool overrun = false;

private:
    const Bytes& bytes_;
    size_t at_ = 0;
};
