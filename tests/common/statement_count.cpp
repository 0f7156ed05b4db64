/*
 * Counts the statements of an OBJ file by the first word of each line, taking the lines from
 * PlainLines and splitting them on whitespace. Lines with another keyword add nothing, and no
 * number is checked for its value.
 */
#include "tests/common/statement_count.h"

#include <cctype>
#include <sstream>

#include "tests/common/plain_lines.h"

std::ostream& operator<<(std::ostream& out, const ObjStatements& c) {
    return out << c.positions << " v, " << c.uvs << " vt, " << c.normals << " vn, " << c.faces << " f, " << c.corners
               << " corners";
}

namespace {

// True for "3/1/2" and "3//2", false for "3", "3/1" and "/1/2". Without a third slash the length
// given to substr is counted back from npos and stays huge, so substr takes the rest of the word.
bool GivesNormal(const std::string& corner) {
    const std::size_t first = corner.find('/');
    if (first == std::string::npos || first == 0) return false;
    const std::size_t second = corner.find('/', first + 1);
    if (second == std::string::npos) return false;
    const std::string field = corner.substr(second + 1, corner.find('/', second + 1) - second - 1);
    return !field.empty() && (std::isdigit(static_cast<unsigned char>(field[0])) || field[0] == '-');
}

}  // namespace

ObjStatements CountObjStatements(const std::filesystem::path& path) {
    ObjStatements counts;
    for (const std::string& line : PlainLines(path)) {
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
            // "f 1 2 3 # 4" gives three corners; the line's end stops the loop as well.
            for (std::string corner; words >> corner && corner[0] != '#';) {
                ++counts.corners;
                counts.cornersWithNormal += GivesNormal(corner) ? 1 : 0;
            }
        }
    }
    return counts;
}
