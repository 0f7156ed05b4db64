/*
 * Appends and reads back the resources' byte layout: writer calls return the writer so that they
 * chain, and all reads go through Take, which alone checks the end and moves the position.
 */
#include "tests/resources/resource_bytes.h"

uint32_t Code(const char (&text)[5]) {
    // The uint8_t casts keep a character above 0x7F from spreading its sign into the higher bytes.
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint8_t(text[3]);
}

ByteWriter& ByteWriter::Int16(int32_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
    return *this;
}

ByteWriter& ByteWriter::Int32(int64_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    return *this;
}

ByteWriter& ByteWriter::Byte(uint8_t value) {
    bytes.push_back(value);
    return *this;
}

// Code gives 0x4F424A20 for OBJ and a space; Int32 writes the low byte first, so the file holds 20
// 4A 42 4F.
ByteWriter& ByteWriter::FourCC(const char (&text)[5]) { return Int32(Code(text)); }

ByteWriter& ByteWriter::Chars(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
}

ByteWriter& ByteWriter::LengthPrefixed(const std::string& text) {
    bytes.push_back(uint8_t(text.size()));
    return Chars(text);
}

ByteWriter& ByteWriter::Zeros(size_t count) {
    bytes.insert(bytes.end(), count, 0);
    return *this;
}

Bytes ByteReader::Take(size_t count) {
    if (count > Remaining()) {
        overrun = true;
        at_ = bytes_.size();
        // Still count bytes long, because Int16, Int32 and Byte index the answer without looking
        // at its size.
        return Bytes(count, 0);
    }
    Bytes out(bytes_.begin() + at_, bytes_.begin() + at_ + count);
    at_ += count;
    return out;
}

int16_t ByteReader::Int16() {
    const Bytes b = Take(2);
    return int16_t(b[0] | b[1] << 8);
}

int32_t ByteReader::Int32() {
    const Bytes b = Take(4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

uint8_t ByteReader::Byte() { return Take(1)[0]; }

std::string ByteReader::LengthPrefixed() {
    const Bytes text = Take(Byte());
    return std::string(text.begin(), text.end());
}
