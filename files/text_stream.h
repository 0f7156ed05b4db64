// The bytes of an OBJ or MTL file as the reader takes them: as they stand
// (without a UTF-8 byte-order mark in front, and on Windows up to the first
// byte 1A, where the system's text mode ends a file), or, for a file that starts
// with a UTF-16 byte-order mark in either order (as editors on Windows save
// text), its characters as UTF-8, the mark dropped. Such a file read byte for byte has a zero byte in every other
// place, so its lines read as empty and the file as nothing at all.
#pragma once

#include <cstddef>
#include <cstdio>

class TextStream {
public:
    TextStream() = default;
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // Looks at the first bytes of `stream`, which is at its start and stays
    // the caller's.
    void Open(std::FILE* stream);

    // Up to `room` bytes of the text at `out`, as fread gives them: fewer
    // only when the text has ended or the stream failed.
    std::size_t Read(char* out, std::size_t room);
    // The same for a caller that finds the end of the text itself, with
    // TextEnd, on threads of its own: the bytes after it are read too, and
    // Ended() says nothing of it.
    std::size_t ReadPastEnd(char* out, std::size_t room);
    // Where the text ends in `size` bytes that ReadPastEnd gave: at their
    // first byte 1A when the system's text mode would have ended it there,
    // else after them all. Safe on any thread while the stream is read.
    std::size_t TextEnd(const char* bytes, std::size_t size) const;
    // Every byte of the text has been handed over.
    bool Ended() const;
    bool Failed() const { return std::ferror(stream_) != 0; }

private:
    bool FillUnits();
    bool NextCharacter(char32_t& c);
    std::size_t ReadUtf16(char* out, std::size_t room);

    std::FILE* stream_ = nullptr;
    bool utf16_ = false;
    bool bigEndian_ = false;
    // Bytes read and not yet handed over: the first bytes of a file without
    // a mark, or the UTF-16 bytes not yet converted.
    unsigned char raw_[4096];
    std::size_t rawStart_ = 0;
    std::size_t rawEnd_ = 0;
    char pending_[4];  // the UTF-8 bytes of a character, [pendingStart_, pendingEnd_) unread
    std::size_t pendingStart_ = 0;
    std::size_t pendingEnd_ = 0;
    // The stream reads its bytes as they stand, so that Read ends the text
    // at a byte 1A as the system's text mode would have.
    bool binary_ = false;
    bool controlZ_ = false;  // the text ended at a byte 1A
};
