/*
 * Reads the whole file as bytes, cuts it at each CR or LF and judges every piece by its first
 * word; a file that cannot be opened counts as empty text.
 */
#include "tests/entry/obj_text_counts.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

void CountLine(const std::string& line, ObjTextCounts& counts) {
    std::istringstream words(line);
    std::string statement;
    if (!(words >> statement)) return;
    if (statement == "v") ++counts.positions;
    if (statement != "f") return;
    ++counts.faces;
    for (std::string corner; words >> corner && corner[0] != '#';) ++counts.corners;
}

}  // namespace

ObjTextCounts CountObjStatements(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ObjTextCounts counts;
    std::size_t start = 0;
    // CRLF leaves an empty piece between its two bytes, which CountLine drops because it holds no
    // word.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        CountLine(text.substr(start, end - start), counts);
        start = end + 1;
    }
    return counts;
}
