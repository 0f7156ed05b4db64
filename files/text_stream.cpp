#include "files/text_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "files/text_conversion.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The first byte 1A of `bytes`, or `size`: eight bytes at a time, since it
// looks at every byte of the model.
std::size_t ControlZ(const char* bytes, std::size_t size) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    std::size_t at = 0;
    for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        const uint64_t apart = word ^ (kOnes * 0x1A);
        if (((apart - kOnes) & ~apart & kHighs) != 0) break;
    }
    while (at < size && bytes[at] != '\x1A') ++at;
    return at;
}

}  // namespace

void TextStream::Open(std::FILE* stream) {
    stream_ = stream;
    rawStart_ = 0;
    pendingStart_ = pendingEnd_ = 0;
    controlZ_ = false;
#ifdef _WIN32
    // The system's text mode looks at every byte it reads, one at a time
    // under Wine: 118 of the 157 ms that a 101 MB model took to read on
    // four threads. Of what it changes, the reader sees only the end of the
    // text at a byte 1A, which Read makes instead: the CR that it drops
    // from a CR LF ends the line as the LF would, and the LF then gives an
    // empty line, which every reading skips. UTF-16 text wants the bytes as
    // they stand in any case.
    binary_ = _setmode(_fileno(stream), _O_BINARY) != -1;
#endif
    rawEnd_ = std::fread(raw_, 1, 3, stream);
    // A UTF-8 mark is no part of the text: left in, it would make the first
    // statement's keyword unknown.
    if (rawEnd_ == 3 && raw_[0] == 0xEF && raw_[1] == 0xBB && raw_[2] == 0xBF) {
        utf16_ = false;
        rawStart_ = 3;
        return;
    }
    utf16_ = rawEnd_ >= 2 && ((raw_[0] == 0xFF && raw_[1] == 0xFE) || (raw_[0] == 0xFE && raw_[1] == 0xFF));
    if (!utf16_) return;
    bigEndian_ = raw_[0] == 0xFE;
    rawStart_ = 2;
}

bool TextStream::Ended() const {
    return controlZ_ || (rawStart_ == rawEnd_ && pendingStart_ == pendingEnd_ && std::feof(stream_) != 0);
}

// Moves what is left of the raw bytes to the front and reads more after
// them; false when nothing more came.
bool TextStream::FillUnits() {
    const std::size_t left = rawEnd_ - rawStart_;
    std::memmove(raw_, raw_ + rawStart_, left);
    rawStart_ = 0;
    rawEnd_ = left + std::fread(raw_ + left, 1, sizeof raw_ - left, stream_);
    return rawEnd_ > left;
}

// The next character of UTF-16 text, or false at the end of the stream.
bool TextStream::NextCharacter(char32_t& c) {
    // Four bytes at hand, when the stream has them: a pair is read whole.
    if (rawEnd_ - rawStart_ < 4 && !std::feof(stream_) && !std::ferror(stream_)) FillUnits();
    const std::size_t bytes = rawEnd_ - rawStart_;
    if (bytes == 0) return false;
    if (bytes == 1) {
        // A byte of half a unit at the end of the file.
        ++rawStart_;
        c = kReplacement;
        return true;
    }
    char16_t units[2];
    const std::size_t count = bytes >= 4 ? 2 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* b = raw_ + rawStart_ + 2 * i;
        units[i] = static_cast<char16_t>(bigEndian_ ? (b[0] << 8) | b[1] : (b[1] << 8) | b[0]);
    }
    rawStart_ += 2 * NextUtf16Character(units, count, c);
    // An unpaired surrogate stands for no character.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    return true;
}

// A character that does not fit what is left of `room` waits for the next
// read in `pending_`.
std::size_t TextStream::ReadUtf16(char* out, std::size_t room) {
    std::size_t written = 0;
    while (written < room) {
        if (pendingStart_ == pendingEnd_) {
            char32_t c;
            if (!NextCharacter(c)) break;
            pendingStart_ = 0;
            pendingEnd_ = PutUtf8(c, pending_);
        }
        const std::size_t taken = std::min(room - written, pendingEnd_ - pendingStart_);
        std::memcpy(out + written, pending_ + pendingStart_, taken);
        pendingStart_ += taken;
        written += taken;
    }
    return written;
}

std::size_t TextStream::ReadPastEnd(char* out, std::size_t room) {
    if (utf16_) return ReadUtf16(out, room);
    std::size_t written = 0;
    if (rawStart_ < rawEnd_) {
        written = std::min(room, rawEnd_ - rawStart_);
        std::memcpy(out, raw_ + rawStart_, written);
        rawStart_ += written;
    }
    return written + std::fread(out + written, 1, room - written, stream_);
}

std::size_t TextStream::TextEnd(const char* bytes, std::size_t size) const {
    return binary_ && !utf16_ ? ControlZ(bytes, size) : size;
}

std::size_t TextStream::Read(char* out, std::size_t room) {
    if (controlZ_) return 0;
    const std::size_t read = ReadPastEnd(out, room);
    const std::size_t end = TextEnd(out, read);
    controlZ_ = end != read;
    return end;
}
