/*
 * Turns a file's bytes into plain text according to its byte-order mark, then splits that into
 * lines.
 */
#include "tests/common/plain_lines.h"

#include <fstream>
#include <iterator>

namespace {

std::string PlainText(const std::string& bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) {
        return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    }
    std::string text;
    // Starts after the two-byte mark; an odd byte at the end is dropped.
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const unsigned low = static_cast<unsigned char>(bytes[little ? at : at + 1]);
        const unsigned high = static_cast<unsigned char>(bytes[little ? at + 1 : at]);
        text += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
    }
    return text;
}

}  // namespace

std::vector<std::string> PlainLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text = PlainText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        lines.push_back(line.substr(0, line.find('\0')));
        // Steps over one character only, so CR LF yields an extra empty line: "a\r\nb" gives "a",
        // "" and "b". Text ending in a line break yields a final empty line, and empty text yields
        // one.
        start = end + 1;
    }
    return lines;
}
