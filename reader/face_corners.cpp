#include "reader/face_corners.h"

#include <string_view>

#include "reader/number_scan.h"

namespace {

// An optional minus and one to nine digits, which always fit. The zero
// byte after the text stops every scan, so the end needs no test. Inlined:
// it runs for every field of every corner, and a call costs as much as the
// digits do. The loop tests nothing but the digit: a longer run wraps the
// value, which is then not used.
[[gnu::always_inline]] inline bool ShortInt(const char*& p, int32_t& value) {
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    const char* const digits = q;
    uint32_t n = 0;
    for (uint32_t digit; (digit = static_cast<unsigned char>(*q) - uint32_t{'0'}) <= 9; ++q) n = n * 10 + digit;
    if (q == digits || q - digits > 9) return false;
    value = negative ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
    p = q;
    return true;
}

// The four forms that exporters write, up to the byte after the corner's
// fields. False for anything else, which the general reading takes. The
// text ends in a zero byte, which is no digit or slash.
[[gnu::always_inline]] inline bool ReadCornerForms(const char*& p, CornerFields& c) {
    const char* q = p;
    CornerFields f;
    if (!ShortInt(q, f.vertex)) return false;
    if (*q == '/') {
        ++q;
        if (*q == '/') {
            ++q;
            if (!ShortInt(q, f.normal)) return false;
            f.givesNormal = true;
        } else {
            if (!ShortInt(q, f.uv)) return false;
            if (*q == '/') {
                ++q;
                if (!ShortInt(q, f.normal)) return false;
                f.givesNormal = true;
            }
        }
    }
    c = f;
    p = q;
    return true;
}

// A common corner that is a whole word of the line.
bool ReadCommonCorner(const char*& p, const char* end, CornerFields& c) {
    const char* q = p;
    CornerFields f;
    if (!ReadCornerForms(q, f) || (q != end && !IsWhiteSpace(*q))) return false;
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
        if (ScanInt(field, *target) && target == &c.normal) c.givesNormal = true;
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

int ReadCommonCornersAt(const char*& p, CornerFields* corners, int most) {
    const char* q = p;
    int count = 0;
    while (!IsLineEnd(*q) && *q != '#') {
        if (count == most || !ReadCornerForms(q, corners[count]) || (!IsBlank(*q) && !IsLineEnd(*q))) return -1;
        ++count;
        while (IsBlank(*q)) ++q;
    }
    p = q;
    return count;
}
