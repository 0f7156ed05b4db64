// Writes the fuzz target's first inputs into the folder it is given: the
// plug-in's two description resources and a few small ones.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/support/description/descriptions.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_description_seeds FOLDER\n");
        return 2;
    }
    using namespace dialog_description_test;
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string texts[] = {
        SizeDialogText(),
        AboutBoxText(),
        "dialog(name: 'T', placement: place_row, spacing: 2){ button(name: 'OK', view_id: 1, default: true); "
        "edit_text(width: 3 * max_char_width(), horizontal: align_fill); }",
        "w = min(zstring_width('abc'), 40) - -2 / 1; dialog(){ group(child_vertical: align_bottom, reverse: true)"
        "{ static_text(width: w, vertical: align_center); } }",
    };
    int n = 0;
    for (const std::string& text : texts) {
        const std::vector<uint8_t> resource = DescriptionResource(text);
        std::ofstream file(folder / ("seed" + std::to_string(n++)), std::ios::binary);
        file.write(reinterpret_cast<const char*>(resource.data()), static_cast<std::streamsize>(resource.size()));
        if (!file) {
            std::fprintf(stderr, "dialog_description_seeds: the seeds could not be made in %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
