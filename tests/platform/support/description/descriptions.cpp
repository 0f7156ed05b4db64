#include "tests/platform/support/description/descriptions.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dialog_description_test {
namespace {

// The text inside the generated resource, which must be framed as the
// support library expects; anything else is a fault of the build.
std::string GeneratedText(const std::string& name) {
    const std::string path = std::string(OBJFMT_DESCRIPTIONS_DIR) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() < 3 || bytes.compare(0, 2, "\xFD\xFF") != 0 || bytes.back() != '\0') {
        throw std::runtime_error("no description resource at " + path);
    }
    return bytes.substr(2, bytes.size() - 3);
}

}  // namespace

const std::string& SizeDialogText() {
    static const std::string text = GeneratedText("size_dialog.bin");
    return text;
}

const std::string& AboutBoxText() {
    static const std::string text = GeneratedText("about_box.bin");
    return text;
}

std::vector<uint8_t> DescriptionResource(std::string_view text) {
    std::vector<uint8_t> bytes(text.size() + 3, 0);
    bytes[0] = 0xFD;
    bytes[1] = 0xFF;
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

}  // namespace dialog_description_test
