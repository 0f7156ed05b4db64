#include "reader/text_scan.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>

#include "scene/alloc_block.h"

namespace {

// The first CR, LF or zero byte in [p, end), or end. Sixteen bytes a step:
// this scan is the only pass over most of the file's bytes.
const char* FindLineStop(const char* p, const char* end) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, zero));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
    while (p != end && *p != '\r' && *p != '\n' && *p != '\0') ++p;
    return p;
}

}  // namespace

LineReader::~LineReader() {
    if (ownsBlock_) ReleaseBlock(block_);
}

bool LineReader::Open(std::FILE* stream, std::size_t blockSize, int lineSize) {
    text_.Open(stream);
    blockSize_ = blockSize == 0 ? 1 : blockSize;
    limit_ = static_cast<std::size_t>(lineSize > 1 ? lineSize - 1 : 1);
    // Unread bytes never exceed one line when a block is added, and one byte
    // past the data terminates a line that the stream's end cut off.
    room_ = limit_ + blockSize_;
    block_ = static_cast<char*>(AllocBlock(room_ + 1 + limit_ + 1));
    ownsBlock_ = true;
    piece_ = block_ + room_ + 1;
    if (block_ == nullptr) return false;
    EndData();
    return true;
}

void LineReader::OpenText(char* text, std::size_t size, int lineSize) {
    limit_ = static_cast<std::size_t>(lineSize > 1 ? lineSize - 1 : 1);
    block_ = text;
    piece_ = text + size + 1;
    fill_ = size;
    streamEnded_ = true;
    EndData();
}

void LineReader::EndData() { block_[fill_] = '\0'; }

// Moves the unread bytes to the front and reads a block after them. Only a
// whole line can leave more unread bytes than a line of ReadTextLine holds:
// the data area then doubles, or grows to what the read needs, and the read
// fills it, so that a long line costs a number of reads and copies that
// grows with the logarithm of its length, not with the length itself.
bool LineReader::Refill() {
    const std::size_t unread = fill_ - start_;
    if (unread > room_ - blockSize_) {
        const std::size_t most = std::numeric_limits<std::size_t>::max() / 2 - limit_;
        if (room_ > most || unread > most - blockSize_) return false;
        const std::size_t room = std::max(2 * room_, unread + blockSize_);
        auto* grown = static_cast<char*>(AllocBlock(room + 1 + limit_ + 1));
        if (grown == nullptr) return false;
        std::memcpy(grown, block_ + start_, unread);
        ReleaseBlock(block_);
        block_ = grown;
        room_ = room;
        piece_ = block_ + room_ + 1;
    } else if (start_ > 0) {
        std::memmove(block_, block_ + start_, unread);
    }
    passed_ += static_cast<int64_t>(start_);
    fill_ = unread;
    start_ = 0;
    const std::size_t wanted = unread > limit_ ? room_ - unread : blockSize_;
    fill_ += text_.Read(block_ + fill_, wanted);
    if (text_.Failed()) readFailed_ = true;
    streamEnded_ = readFailed_ || text_.Ended();
    EndData();
    return true;
}

LineReader::Got LineReader::Read(Text& line, bool whole) {
    LineReader& r = *this;
    std::size_t scanned = 0;  // bytes of this line known to hold no CR or LF
    std::size_t textEnd = 0;  // where a zero byte cut the text, when one did
    bool cut = false;
    for (;;) {
        char* const first = r.block_ + r.start_;
        const std::size_t reach = whole ? r.fill_ - r.start_ : std::min(r.fill_ - r.start_, r.limit_);
        const char* stop = FindLineStop(first + scanned, first + reach);
        while (stop != first + reach && *stop == '\0') {
            if (!cut) textEnd = static_cast<std::size_t>(stop - first);
            cut = true;
            stop = FindLineStop(stop + 1, first + reach);
        }
        scanned = static_cast<std::size_t>(stop - first);
        std::size_t consumed = scanned;
        if (stop != first + reach) {
            consumed = scanned + 1;  // the CR or LF
        } else if (!whole && reach == r.limit_) {
            // The line filled the buffer: hand over the piece untrimmed, from
            // the spare room, because its last byte is followed by the rest.
            char* piece = r.piece_;
            std::memcpy(piece, first, r.limit_);
            line = {piece, piece + (cut ? textEnd : r.limit_)};
            *line.end = '\0';
            r.start_ += r.limit_;
            return Got::piece;
        } else if (!r.streamEnded_) {
            if (!r.Refill()) return Got::noMemory;
            continue;
        } else {
            r.endReported_ = true;
        }
        line = {first, first + (cut ? textEnd : scanned)};
        *line.end = '\0';
        r.start_ += consumed;
        TrimLeadingSpace(line);
        TrimTrailingSpace(line);
        return Got::whole;
    }
}

LinePart ReadTextLine(LineReader& reader, Text& line) {
    return reader.Read(line, false) == LineReader::Got::piece ? LinePart::Piece : LinePart::Whole;
}

bool ReadWholeLine(LineReader& reader, Text& line) { return reader.Read(line, true) == LineReader::Got::whole; }

void TrimLeadingSpace(Text& text) {
    while (text.begin != text.end && IsWhiteSpace(*text.begin)) ++text.begin;
}

void TrimTrailingSpace(Text& text) {
    while (text.end != text.begin && IsWhiteSpace(text.end[-1])) --text.end;
    *text.end = '\0';
}
