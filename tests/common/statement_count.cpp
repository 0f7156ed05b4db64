#include "tests/common/statement_count.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

std::ostream& operator<<(std::ostream& out, const ObjStatements& c) {
    return out << c.positions << " v, " << c.uvs << " vt, " << c.normals << " vn, " << c.faces << " f, " << c.corners
               << " corners";
}

namespace {

bool GivesNormal(const std::string& corner) {
    const std::size_t first = corner.find('/');
    if (first == std::string::npos || first == 0) return false;
    const std::size_t second = corner.find('/', first + 1);
    if (second == std::string::npos) return false;
    const std::string field = corner.substr(second + 1, corner.find('/', second + 1) - second - 1);
    return !field.empty() && (std::isdigit(static_cast<unsigned char>(field[0])) || field[0] == '-');
}

std::string Narrowed(const std::string& bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) return bytes;
    std::string narrow;
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        const unsigned unit = little ? first | (second << 8) : (first << 8) | second;
        narrow += unit < 0x80 ? static_cast<char>(unit) : 'x';
    }
    return narrow;
}

}  // namespace

ObjStatements CountObjStatements(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = Narrowed(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ObjStatements counts;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        line = line.substr(0, line.find('\0'));
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") ++counts.positions;
        if (keyword == "vt") ++counts.uvs;
        if (keyword == "vn") ++counts.normals;
        if (keyword == "usemtl") {
            std::string name;
            words >> name;
            counts.usedMaterials.insert(name);
        }
        if (keyword == "f") {
            ++counts.faces;
            for (std::string corner; words >> corner && corner[0] != '#';) {
                ++counts.corners;
                counts.cornersWithNormal += GivesNormal(corner) ? 1 : 0;
            }
        }
        start = end + 1;
    }
    return counts;
}
