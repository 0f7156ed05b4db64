/*
 * Reads an OBJ text line by line, gathering positions and resolving each face's corners against
 * those gathered so far, so the order of lines in the file decides what a corner may name.
 */
#include "tests/render/obj_file_faces.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/common/plain_lines.h"

namespace {

// The position that the corner names, or -1.
int64_t CornerPosition(const std::string& corner, int64_t positions) {
    const std::string field = corner.substr(0, corner.find('/'));
    char* end = nullptr;
    const long long index = std::strtoll(field.c_str(), &end, 10);
    if (field.empty() || *end != '\0') return -1;
    // With 4 positions so far, 1 gives 0 and -1 gives 3, while 5 and -5 fall outside and give -1.
    const int64_t from0 = index > 0 ? index - 1 : positions + index;
    return index != 0 && from0 >= 0 && from0 < positions ? from0 : -1;
}

}  // namespace

FileFaces ReadFileFaces(const std::filesystem::path& path) {
    FileFaces file;
    for (const std::string& line : PlainLines(path)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            std::array<double, 3> p{};
            std::string word;
            for (double& c : p) {
                // A missing coordinate stays 0, so a short v line still adds one position and
                // later indices keep their count.
                if (words >> word) c = std::strtod(word.c_str(), nullptr);
            }
            file.positions.push_back(p);
        } else if (keyword == "f") {
            std::vector<int64_t> face;
            bool named = true;
            for (std::string corner; words >> corner && corner[0] != '#';) {
                face.push_back(CornerPosition(corner, static_cast<int64_t>(file.positions.size())));
                named = named && face.back() >= 0;
            }
            if (named) file.faces.push_back(face);
        }
    }
    return file;
}
