// Lines and words of OBJ and MTL text.
//
// The text is read in large blocks and cut in place: a line is a range of
// the reader's block, and each word cut off it is terminated where its
// separator stood, so nothing is copied on the common path. What callers see
// follows fixed rules: a line ends at CR or LF (compared by their low eight
// bits) or at the end of the stream; a zero byte ends the line's text; a
// line holds at most lineSize - 1 bytes, and the bytes that remain of a
// longer line come back as a line of their own; ReadWholeLine gives every
// line whole, however long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/text_stream.h"

inline constexpr int kLineBufferSize = 32768;
inline constexpr std::size_t kReadBlockSize = std::size_t{1} << 20;

// The six characters that isspace gives in the default locale.
inline bool IsWhiteSpace(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// White space inside a line, and the bytes that end one.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A text being cut: [begin, end), with a zero byte at `end` and none inside.
struct Text {
    char* begin;
    char* end;

    bool empty() const { return begin == end; }
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
    std::string_view view() const { return {begin, size()}; }
};

// What ReadTextLine gave: a whole line, or a piece of one too long for it.
enum class LinePart { Whole, Piece };

// Reads one open stream in blocks of `blockSize` bytes (a stream that starts
// with a UTF-16 byte-order mark as its UTF-8 text, files/text_stream.h), or
// one text in memory. The stream, or the text, stays the caller's. Open() answers false
// when the block cannot be allocated.
class LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    bool Open(std::FILE* stream, std::size_t blockSize, int lineSize);
    // The `size` bytes at `text` as a whole stream. The lines are cut in
    // place, so the text needs TextRoom(size, lineSize) bytes.
    void OpenText(char* text, std::size_t size, int lineSize);
    static std::size_t TextRoom(std::size_t size, int lineSize) {
        return size + 1 + static_cast<std::size_t>(lineSize);
    }

    // True once a line has been ended by the end of the stream, or by a read
    // error: what the stream's end-of-file indicator says to a reader that
    // takes one character at a time.
    bool AtEnd() const { return endReported_; }
    bool ReadFailed() const { return readFailed_; }
    // Bytes of the stream taken up by the lines read so far.
    int64_t Offset() const { return passed_ + static_cast<int64_t>(start_); }

    // For a caller that reads a line where it stands, without ReadTextLine
    // cutting it first: the unread bytes of the block, [begin, end), which
    // a zero byte follows. The caller finds the line's end itself and takes
    // only a whole line that a CR or LF ends inside [begin, end) and that
    // holds fewer than LineLimit() bytes before it; every other line is
    // ReadTextLine's.
    const char* UnreadBegin() const { return block_ + start_; }
    const char* UnreadEnd() const { return block_ + fill_; }
    std::size_t LineLimit() const { return limit_; }
    // Passes such a line of `bytes` bytes, its CR or LF included.
    void PassLine(std::size_t bytes) { start_ += bytes; }

private:
    friend LinePart ReadTextLine(LineReader& reader, Text& line);
    friend bool ReadWholeLine(LineReader& reader, Text& line);
    enum class Got { whole, piece, noMemory };
    Got Read(Text& line, bool whole);
    bool Refill();
    void EndData();

    TextStream text_;  // the stream's text, as UTF-8 when it was UTF-16
    char* block_ = nullptr;  // data area, then one byte for a terminator
    char* piece_ = nullptr;  // room for one overlong piece and its terminator
    bool ownsBlock_ = false;
    std::size_t blockSize_ = 0;
    std::size_t room_ = 0;   // bytes the data area holds
    std::size_t limit_ = 0;  // most bytes in one line of ReadTextLine
    std::size_t start_ = 0;  // unread bytes are [start_, fill_)
    std::size_t fill_ = 0;
    int64_t passed_ = 0;  // bytes of the stream before the block's first
    bool streamEnded_ = false;
    bool endReported_ = false;
    bool readFailed_ = false;
};

// The next line: Whole when the line ended within lineSize - 1 bytes, and
// it is then trimmed of white space at both ends; Piece for the first
// lineSize - 1 bytes of a longer one, untrimmed, the rest following as
// lines of their own. The text stays valid until the next call.
LinePart ReadTextLine(LineReader& reader, Text& line);

// The next line whole, whatever its length, trimmed like a whole line of
// ReadTextLine, so that the tail of a long line never reads as a statement
// of its own. A line longer than the block of a stream grows the block to
// hold it; false when memory for that runs out.
bool ReadWholeLine(LineReader& reader, Text& line);

void TrimLeadingSpace(Text& text);
void TrimTrailingSpace(Text& text);

// Cuts the next word off the front of `text`: the bytes up to the end, a
// `separator` or (with `whiteSpace`) a white-space byte. The run of
// separators after it is dropped, so the text starts at the next word. A
// text that begins with a separator gives an empty word and loses the
// separators in front. True when the word is not empty.
inline bool NextToken(Text& word, Text& text, bool whiteSpace, char separator) {
    char* p = text.begin;
    const auto stops = [&](char c) { return c == separator || (whiteSpace && IsWhiteSpace(c)); };
    while (p != text.end && !stops(*p)) ++p;
    word = {text.begin, p};
    if (p == text.end) {
        text.begin = text.end;
    } else {
        char* next = p + 1;
        while (next != text.end && stops(*next)) ++next;
        *p = '\0';
        text.begin = next;
    }
    return !word.empty();
}

// A word of a line: white space separates.
inline bool NextWord(Text& word, Text& text) { return NextToken(word, text, true, '\0'); }

// Keywords match the whole word, byte for byte.
inline bool IsKeyword(const Text& word, std::string_view keyword) { return word.view() == keyword; }
