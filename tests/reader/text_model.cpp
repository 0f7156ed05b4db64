/*
 * Reads lines, cuts words and converts numbers in the plainest way, working in place on
 * zero-terminated buffers, as a reference to compare faster code with. ReadTextLine yields a
 * trimmed line, NextToken takes words off its front until it is empty, and the Scan functions turn
 * a word into a number. FileText comes before all of them and turns a file's bytes into the text
 * to be read.
 */
#include "tests/reader/text_model.h"

#include <cctype>
#include <charconv>
#include <string_view>
#include <cstring>
#include <vector>

#include "tests/files/text_mode_end.h"

namespace model {

namespace {
// The cast matters: isspace is undefined for negative values other than EOF, and bytes above 0x7F
// are negative where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

bool ReadTextLine(std::FILE* stream, int size, char* buffer) {
    int count = 0;
    int c = std::fgetc(stream);
    for (;;) {
        // Either byte ends a line by itself, so CR LF gives an extra empty line. EOF masks to
        // 0xFF, matches neither and is caught by the next test.
        if ((c & 0xFF) == 0x0D || (c & 0xFF) == 0x0A) break;
        if (std::feof(stream) || std::ferror(stream)) break;
        buffer[count] = static_cast<char>(c);
        ++count;
        // With a size of 4, "abc\n" returns the piece "abc" before the line end is read, and the
        // next call then gives an empty line.
        if (count == size - 1) {
            buffer[size - 1] = '\0';
            return false;
        }
        c = std::fgetc(stream);
    }
    buffer[count] = '\0';
    TrimLeadingSpace(buffer);
    TrimTrailingSpace(buffer);
    return true;
}

void TrimLeadingSpace(char* text) {
    std::size_t spaces = 0;
    while (text[spaces] != '\0' && IsSpace(text[spaces])) ++spaces;
    if (text[spaces] == '\0') {
        text[0] = '\0';
    } else if (spaces > 0) {
        std::memmove(text, text + spaces, std::strlen(text + spaces) + 1);
    }
}

void TrimTrailingSpace(char* text) {
    std::size_t end = std::strlen(text);
    while (end > 0 && IsSpace(text[end - 1])) --end;
    text[end] = '\0';
}

bool NextToken(char* word, char* text, bool whiteSpace, char separator) {
    // A separator of '\0' means none, because the loops stop at the terminator before they ask.
    const auto stops = [&](char c) { return c == separator || (whiteSpace && IsSpace(c)); };
    word[0] = '\0';
    std::size_t i = 0;
    while (text[i] != '\0' && !stops(text[i])) {
        word[i] = text[i];
        ++i;
    }
    if (text[i] == '\0') {
        text[0] = '\0';
    } else {
        // A run of separators counts as one, so "1//3" gives "1" and "3". Only a separator at the
        // very front gives an empty word: "/2" answers false, then "2".
        std::size_t next = i;
        while (text[next] != '\0' && stops(text[next])) ++next;
        std::memmove(text, text + next, std::strlen(text + next) + 1);
    }
    word[i] = '\0';
    return i > 0;
}

#ifdef _WIN32
// The Windows runtime's sscanf goes through an 80-bit intermediate and rounds
// some decimals twice (-0.066434 ends one unit too low), so the model takes
// from it only how much of the word is a number, and the rounding of decimal
// digits from from_chars.
void ScanDouble(const char* word, double& value) {
    double read = value;
    int used = 0;
    if (std::sscanf(word, "%lf%n", &read, &used) < 1) return;
    const std::string_view number(word, static_cast<std::size_t>(used));
    if (number.find_first_of("xXnNiI") == std::string_view::npos) {
        // from_chars accepts no plus sign, so the sign is skipped here and a minus is put back
        // afterwards; hexadecimal, nan and infinity keep what sscanf read.
        const std::size_t digits = number.find_first_not_of("+-");
        double magnitude;
        // Out of range, sscanf's zero or infinity stands.
        if (std::from_chars(number.data() + digits, number.data() + number.size(), magnitude).ec == std::errc{}) {
            read = number[0] == '-' ? -magnitude : magnitude;
        }
    }
    value = read;
}
#else
void ScanDouble(const char* word, double& value) { std::sscanf(word, "%lf", &value); }
#endif
bool ScanInt(const char* word, int32_t& value) { return std::sscanf(word, "%d", &value) == 1; }

}  // namespace model

namespace model {

std::string FileText(const std::string& bytes) {
    const bool big = bytes.starts_with("\xFE\xFF");
    if (!big && !bytes.starts_with("\xFF\xFE")) return kTextModeEndsAt1A ? bytes.substr(0, bytes.find('\x1A')) : bytes;
    std::vector<char32_t> characters;
    char32_t high = 0;  // a high surrogate waiting for its low one
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        // An odd byte at the end is half a unit. A high surrogate still waiting then gets its own
        // U+FFFD after the loop.
        if (at + 1 == bytes.size()) {
            characters.push_back(0xFFFD);
            break;
        }
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        const char32_t unit = big ? (a << 8) | b : (b << 8) | a;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high != 0 && isLow) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            characters.push_back(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
            continue;
        }
        // The waiting surrogate found no partner, so it is replaced first, and the present unit is
        // then judged on its own.
        if (high != 0) characters.push_back(0xFFFD);
        high = unit >= 0xD800 && unit <= 0xDBFF ? unit : 0;
        if (high == 0) characters.push_back(isLow ? 0xFFFD : unit);
    }
    if (high != 0) characters.push_back(0xFFFD);
    std::string text;
    for (const char32_t c : characters) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes hold eleven bits: U+00E9 becomes C3 A9.
            text += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            text += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            text += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    return text;
}

}  // namespace model
