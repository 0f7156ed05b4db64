#include "reader/face_corners.h"

#include <string_view>

#include "reader/number_scan.h"

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// An optional minus and one to nine digits, which always fit.
bool ShortInt(const char*& p, const char* end, int32_t& value) {
    const char* q = p;
    const bool negative = q != end && *q == '-';
    if (negative) ++q;
    const char* digits = q;
    int32_t n = 0;
    for (; q != end && IsDigit(*q) && q - digits < 9; ++q) n = n * 10 + (*q - '0');
    if (q == digits || (q != end && IsDigit(*q))) return false;
    value = negative ? -n : n;
    p = q;
    return true;
}

bool EndsWord(const char* p, const char* end) { return p == end || IsWhiteSpace(*p); }

// The four forms that exporters write, read where they stand. False for
// anything else, which the general reading takes.
bool ReadCommonCorner(const char*& p, const char* end, CornerFields& c) {
    const char* q = p;
    CornerFields f;
    if (!ShortInt(q, end, f.vertex)) return false;
    if (q != end && *q == '/') {
        ++q;
        if (q != end && *q == '/') {
            ++q;
            if (!ShortInt(q, end, f.normal)) return false;
        } else {
            if (!ShortInt(q, end, f.uv)) return false;
            if (q != end && *q == '/') {
                ++q;
                if (!ShortInt(q, end, f.normal)) return false;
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
