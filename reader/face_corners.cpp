#include "reader/face_corners.h"

#include <string_view>

#include "reader/number_scan.h"

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// An optional minus and one to nine digits, which always fit. The zero
// byte after the text stops every scan, so the end needs no test. Inlined:
// it runs for every field of every corner, and a call costs as much as the
// digits do.
[[gnu::always_inline]] inline bool ShortInt(const char*& p, int32_t& value) {
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    uint32_t n = static_cast<unsigned char>(*q) - uint32_t{'0'};
    if (n > 9) return false;
    const char* const limit = q + 9;
    for (++q; q != limit; ++q) {
        const uint32_t digit = static_cast<unsigned char>(*q) - uint32_t{'0'};
        if (digit > 9) break;
        n = n * 10 + digit;
    }
    if (IsDigit(*q)) return false;
    value = negative ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
    p = q;
    return true;
}

bool EndsWord(const char* p, const char* end) { return p == end || IsWhiteSpace(*p); }

// The four forms that exporters write, read where they stand. False for
// anything else, which the general reading takes. The text ends in a zero
// byte, which is no digit, slash or blank.
bool ReadCommonCorner(const char*& p, const char* end, CornerFields& c) {
    const char* q = p;
    CornerFields f;
    if (!ShortInt(q, f.vertex)) return false;
    if (*q == '/') {
        ++q;
        if (*q == '/') {
            ++q;
            if (!ShortInt(q, f.normal)) return false;
        } else {
            if (!ShortInt(q, f.uv)) return false;
            if (*q == '/') {
                ++q;
                if (!ShortInt(q, f.normal)) return false;
            }
        }
    }
    if (!EndsWord(q, end)) return false;
    c = f;
    p = q;
    return true;
}

// Fields split at slashes, a run of them counting as one; two in a row
// anywhere make the second field the normal. Splitting stops at the first
// empty field, and fields after the third are ignored.
void ReadAnyCorner(Text word, CornerFields& c) {
    c = CornerFields{};
    const bool doubleSlash = word.view().find("//") != std::string_view::npos;
    int32_t* const targets[] = {&c.vertex, doubleSlash ? &c.normal : &c.uv, &c.normal};
    Text field;
    for (int32_t* target : targets) {
        if (!NextToken(field, word, false, '/')) break;
        ScanInt(field, *target);
    }
}

}  // namespace

bool NextCorner(Text& line, CornerFields& corner) {
    if (line.empty() || IsWhiteSpace(*line.begin) || *line.begin == '#') return false;
    const char* p = line.begin;
    if (ReadCommonCorner(p, line.end, corner)) {
        line.begin = const_cast<char*>(p);
        while (line.begin != line.end && IsWhiteSpace(*line.begin)) ++line.begin;
        return true;
    }
    Text word;
    NextWord(word, line);
    ReadAnyCorner(word, corner);
    return true;
}
