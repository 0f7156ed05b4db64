#include "tests/render/obj_file_faces.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The position that the corner names, or -1.
int64_t CornerPosition(const std::string& corner, int64_t positions) {
    const std::string field = corner.substr(0, corner.find('/'));
    char* end = nullptr;
    const long long index = std::strtoll(field.c_str(), &end, 10);
    if (field.empty() || *end != '\0') return -1;
    const int64_t from0 = index > 0 ? index - 1 : positions + index;
    return index != 0 && from0 >= 0 && from0 < positions ? from0 : -1;
}

// The file's text: after a UTF-16 byte-order mark, of either order, one
// byte a unit, as the statements that count here are all ASCII.
std::string TextOf(const std::string& bytes) {
    const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0, big = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (!little && !big) return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned low = static_cast<unsigned char>(bytes[little ? i : i + 1]);
        const unsigned high = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
        text += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
    }
    return text;
}

}  // namespace

FileFaces ReadFileFaces(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes = TextOf(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    FileFaces file;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        std::istringstream words(line.substr(0, line.find('\0')));
        std::string keyword;
        words >> keyword;
        if (keyword == "v") {
            std::array<double, 3> p{};
            std::string word;
            for (double& c : p) {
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
