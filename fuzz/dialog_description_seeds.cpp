// Writes the fuzz target's first inputs into the folder it is given: the
// plug-in's two description resources and a few small ones.
#include <string>
#include <vector>

#include "fuzz/seed_files.h"
#include "tests/platform/support/description/descriptions.h"

int main(int argc, char** argv) {
    using namespace dialog_description_test;
    const std::string texts[] = {
        SizeDialogText(),
        AboutBoxText(),
        "dialog(name: 'T', placement: place_row, spacing: 2){ button(name: 'OK', view_id: 1, default: true); "
        "edit_text(width: 3 * max_char_width(), horizontal: align_fill); }",
        "w = min(zstring_width('abc'), 40) - -2 / 1; dialog(){ group(child_vertical: align_bottom, reverse: true)"
        "{ static_text(width: w, vertical: align_center); } }",
    };
    std::vector<std::string> seeds;
    for (const std::string& text : texts) {
        const std::vector<uint8_t> resource = DescriptionResource(text);
        seeds.emplace_back(resource.begin(), resource.end());
    }
    return WriteSeeds(argc, argv, seeds);
}
