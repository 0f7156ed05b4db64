#include "reader/text_scan.h"

#include <emmintrin.h>

#include <bit>
#include <cstddef>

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
    stream_ = stream;
    blockSize_ = blockSize == 0 ? 1 : blockSize;
    limit_ = static_cast<std::size_t>(lineSize > 1 ? lineSize - 1 : 1);
    // Unread bytes never exceed one line when a block is added, and one byte
    // past the data terminates a line that the stream's end cut off.
    block_ = static_cast<char*>(AllocBlock(limit_ + blockSize_ + 1 + limit_ + 1));
    ownsBlock_ = true;
    piece_ = block_ + limit_ + blockSize_ + 1;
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

void LineReader::Refill() {
    passed_ += static_cast<int64_t>(start_);
    std::memmove(block_, block_ + start_, fill_ - start_);
    fill_ -= start_;
    start_ = 0;
    fill_ += std::fread(block_ + fill_, 1, blockSize_, stream_);
    if (std::ferror(stream_)) readFailed_ = true;
    streamEnded_ = readFailed_ || std::feof(stream_);
    EndData();
}

LinePart ReadTextLine(LineReader& r, Text& line) {
    std::size_t scanned = 0;  // bytes of this line known to hold no CR or LF
    std::size_t textEnd = 0;  // where a zero byte cut the text, when one did
    bool cut = false;
    for (;;) {
        char* const first = r.block_ + r.start_;
        const std::size_t reach = std::min(r.fill_ - r.start_, r.limit_);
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
        } else if (reach == r.limit_) {
            // The line filled the buffer: hand over the piece untrimmed, from
            // the spare room, because its last byte is followed by the rest.
            char* piece = r.piece_;
            std::memcpy(piece, first, r.limit_);
            line = {piece, piece + (cut ? textEnd : r.limit_)};
            *line.end = '\0';
            r.start_ += r.limit_;
            return LinePart::Piece;
        } else if (!r.streamEnded_) {
            r.Refill();
            continue;
        } else {
            r.endReported_ = true;
        }
        line = {first, first + (cut ? textEnd : scanned)};
        *line.end = '\0';
        r.start_ += consumed;
        TrimLeadingSpace(line);
        TrimTrailingSpace(line);
        return LinePart::Whole;
    }
}

void TrimLeadingSpace(Text& text) {
    while (text.begin != text.end && IsWhiteSpace(*text.begin)) ++text.begin;
}

void TrimTrailingSpace(Text& text) {
    while (text.end != text.begin && IsWhiteSpace(text.end[-1])) --text.end;
    *text.end = '\0';
}
