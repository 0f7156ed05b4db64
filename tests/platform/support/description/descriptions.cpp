#include "tests/platform/support/description/descriptions.h"

#include <algorithm>

namespace dialog_description_test {

std::string TabSeparated(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const std::string_view line : lines) {
        if (!text.empty()) text += '\t';
        text += line;
    }
    return text;
}

const std::string& SizeDialogText() {
    static const std::string text = TabSeparated({
        "use_mac_appearance = true;",
        "dialog(name: '$$$/VelmorPlugin/OBJ/DialogName/Name=Alias|Wavefront', placement: place_column, "
        "reverse: false)",
        "{",
        "edit_label_width = max( zstring_width( zstring:'$$$/VelmorPlugin/OBJ/Width=Width:'), zstring_width( "
        "zstring:'$$$/VelmorPlugin/OBJ/Height=Height:')) + gGap;",
        "group(placement: place_column)",
        "{",
        "group(placement: place_row, vertical: align_top, spacing: gLargeSpace)",
        "{",
        "group(placement: place_column, child_horizontal: align_left)",
        "{",
        "group(placement: place_row, child_horizontal: align_left)",
        "{",
        "static_text(name: '$$$/VelmorPlugin/OBJ/ImageSize=Image Size:', slot: 14);",
        "static_text(width: 12 * max_char_width(), slot: 15, view_id: 'size');",
        "}",
        "group(placement: place_column, child_horizontal: align_left)",
        "{",
        "group(placement: place_row)",
        "{",
        "static_text(width: edit_label_width, name: '$$$/VelmorPlugin/OBJ/Width=Width:', slot: 5);",
        "edit_text(width: 4 * max_char_width(), slot: 1, view_id: 20001, win_tab_stop: true);",
        "static_text(name: '$$$/VelmorPlugin/OBJ/Pixels=(pixels)', slot: 8);",
        "}",
        "group(placement: place_row)",
        "{",
        "static_text(width: edit_label_width, name: '$$$/VelmorPlugin/OBJ/Height=Height:', slot: 7);",
        "edit_text(width: 4 * max_char_width(), slot: 2, view_id: 20002, win_tab_stop: true);",
        "static_text(name: '$$$/VelmorPlugin/OBJ/Pixels=(pixels)', slot: 9);",
        "}",
        "}",
        "}",
        "group(placement: place_column, vertial: align_top)",
        "{",
        "button(name: gOKString, slot: 3, view_id: tkOKButton, default: true);",
        "button(name: gCancelString, slot: 4, view_id: tkCancelButton, default: false);",
        "}",
        "}",
        "}",
        "}",
    });
    return text;
}

const std::string& AboutBoxText() {
    static const std::string text = TabSeparated({
        "dialog(placement: place_column, child_horizontal: align_center, "
        "name: '$$$/OBJ/DialogName/AboutOBJ=About Alias|Wavefront File Format', "
        "win_dialog_type: standard_plugin_about)",
        "{",
        "user_item(placement: place_column, reverse: false, slot: 0, child_horizontal: align_center)",
        "{",
        "group(placement: place_row)",
        "{",
        "static_text(name: '$$$/OBJ/AboutBoxName=Alias|Wavefront File Format');",
        "static_text(name: '$$$/VelmorPlugin/VersionString/Version10=Version 10.0');",
        "}",
        "static_text(name: '$$$/OBJ/Static/Line2=A notice of one line');",
        "static_text(name: '$$$/OBJ/Static/Line3=A plug-in image format module that reads and writes');",
        "static_text(name: '$$$/OBJ/Static/Line4=the Alias|Wavefront file formats.');",
        "}",
        "}",
    });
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
