#include "tests/reader/text_model.h"

#include <cctype>
#include <cstring>

namespace model {

namespace {
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

bool ReadTextLine(std::FILE* stream, int size, char* buffer) {
    int count = 0;
    int c = std::fgetc(stream);
    for (;;) {
        if ((c & 0xFF) == 0x0D || (c & 0xFF) == 0x0A) break;
        if (std::feof(stream) || std::ferror(stream)) break;
        buffer[count] = static_cast<char>(c);
        ++count;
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
        std::size_t next = i;
        while (text[next] != '\0' && stops(text[next])) ++next;
        std::memmove(text, text + next, std::strlen(text + next) + 1);
    }
    word[i] = '\0';
    return i > 0;
}

void ScanDouble(const char* word, double& value) { std::sscanf(word, "%lf", &value); }
void ScanInt(const char* word, int32_t& value) { std::sscanf(word, "%d", &value); }

}  // namespace model
