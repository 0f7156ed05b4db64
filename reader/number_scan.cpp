#include "reader/number_scan.h"

#include <cstdio>

#include <fast_float/fast_float.h>

namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 53;

// A word that the C library decides: it may read more, or less, than a
// plain decimal number.
bool LibraryDouble(const Text& word, double& value) { return std::sscanf(word.begin, "%lf", &value) == 1; }

// The shape of a plain decimal number at the front of a word.
struct Decimal {
    const char* digitsBegin;  // after the sign
    const char* end;          // the first byte that is not part of it
    uint64_t mantissa;        // of the digits, when there are at most 19
    int digitCount;           // leading zeros included
    int exponent;             // of ten, the point's position included
    bool negative;
};

// The routines of plain decimals are inlined: they run for every number of
// a file, and a call costs as much as the digits do.

// Digits from p on into the mantissa; answers the first byte after them.
// More than 19 digits wrap the mantissa, which is then not used.
[[gnu::always_inline]] inline const char* TakeDigits(const char* p, uint64_t& mantissa) {
    for (uint32_t digit; (digit = static_cast<unsigned char>(*p) - uint32_t{'0'}) <= 9; ++p) {
        mantissa = mantissa * 10 + digit;
    }
    return p;
}

// False when the text at p does not begin with a plain decimal number, or
// with one whose reading the library decides. The zero byte at the text's
// end stops every scan, so the end needs no test.
[[gnu::always_inline]] inline bool ParseDecimal(const char* p, Decimal& d) {
    d.negative = *p == '-';
    p += *p == '-' || *p == '+';
    d.digitsBegin = p;
    d.mantissa = 0;
    p = TakeDigits(p, d.mantissa);
    d.digitCount = static_cast<int>(p - d.digitsBegin);
    d.exponent = 0;
    if (*p == '.') {
        const char* fraction = p + 1;
        p = TakeDigits(fraction, d.mantissa);
        d.exponent = -static_cast<int>(p - fraction);
        d.digitCount -= d.exponent;
    }
    if (d.digitCount == 0) return false;
    // An exponent without digits is no part of the number: both C
    // libraries that we run on read "1e" and "1e+" as 1.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        q += *q == '-' || *q == '+';
        if (IsDigit(*q)) {
            int e = 0;
            for (; IsDigit(*q); ++q) {
                if (e < 100000) e = e * 10 + (*q - '0');
            }
            d.exponent += negativeExponent ? -e : e;
            p = q;
        }
    }
    // "0x" and "0X" begin a hexadecimal number, which the library reads.
    if (p == d.digitsBegin + 1 && *d.digitsBegin == '0' && (*p == 'x' || *p == 'X')) return false;
    d.end = p;
    return true;
}

// The value of a plain decimal, correctly rounded; false when the full
// conversion stops short of it.
[[gnu::always_inline]] inline bool DecimalValue(const Decimal& d, double& value) {
    double result;
    if (d.digitCount <= 19 && d.mantissa <= kMaxExactMantissa && d.exponent >= -kMaxExactPower &&
        d.exponent <= kMaxExactPower) {
        // Both operands are exact, so the one rounding of the product or
        // quotient is the correctly rounded result.
        result = static_cast<double>(d.mantissa);
        result = d.exponent < 0 ? result / kExactPowers[-d.exponent] : result * kExactPowers[d.exponent];
    } else {
        // Correctly rounded over the whole range: subnormals, 0 for what is
        // too small and infinity for what is too large, as strtod gives them.
        const auto answer = fast_float::from_chars(d.digitsBegin, d.end, result);
        if (answer.ptr != d.end) return false;
    }
    value = d.negative ? -result : result;
    return true;
}

}  // namespace

bool ScanDouble(const Text& word, double& value) {
    Decimal d;
    if (!ParseDecimal(word.begin, d)) {
        // Only a digit, a point, or the start of inf or nan can begin a
        // number once a sign is passed; anything else is no number at all.
        const char* p = word.begin;
        if (p != word.end && (*p == '-' || *p == '+')) ++p;
        if (p == word.end) return false;
        const char c = *p;
        if (!IsDigit(c) && c != '.' && c != 'i' && c != 'I' && c != 'n' && c != 'N') return false;
        return LibraryDouble(word, value);
    }
    return DecimalValue(d, value) || LibraryDouble(word, value);
}

bool ScanInt(const Text& word, int32_t& value) {
    const char* p = word.begin;
    const bool negative = p != word.end && *p == '-';
    if (p != word.end && (*p == '-' || *p == '+')) ++p;
    const char* digits = p;
    int32_t n = 0;
    for (; p != word.end && IsDigit(*p) && p - digits < 9; ++p) n = n * 10 + (*p - '0');
    if (p == digits) return false;
    // Ten digits or more may not fit: the library decides what they give.
    if (p != word.end && IsDigit(*p)) return std::sscanf(word.begin, "%d", &value) == 1;
    value = negative ? -n : n;
    return true;
}

void ScanNumbers(Text& line, double* values, int most) {
    for (int i = 0; i < most; ++i) {
        // A word that is one plain decimal is read where it stands, without
        // being cut off first.
        Decimal d;
        if (!line.empty() && !IsWhiteSpace(*line.begin) && ParseDecimal(line.begin, d) &&
            (d.end == line.end || IsWhiteSpace(*d.end)) && DecimalValue(d, values[i])) {
            line.begin = const_cast<char*>(d.end);
            while (line.begin != line.end && IsWhiteSpace(*line.begin)) ++line.begin;
            continue;
        }
        Text word;
        if (!NextWord(word, line)) return;
        ScanDouble(word, values[i]);
    }
}

const char* ReadNumbersAt(const char* p, double* values, int most) {
    while (IsBlank(*p)) ++p;
    for (int i = 0; i < most && !IsLineEnd(*p); ++i) {
        Decimal d;
        if (!ParseDecimal(p, d) || (!IsBlank(*d.end) && !IsLineEnd(*d.end)) || !DecimalValue(d, values[i])) {
            return nullptr;
        }
        for (p = d.end; IsBlank(*p);) ++p;
    }
    return p;
}
