// The two dialog descriptions as the support library reads them: 0xFD 0xFF,
// the statements and elements separated by tabs on one line, one zero byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/module_resources.h"

namespace {

// Compares two EXVW resources byte for byte with dialog text spelled out here in readable pieces.
// The test fetches the resource by id, checks its two leading bytes and its closing zero, and
// compares everything between with the pieces joined by single tabs. The tabs come from that join,
// so a piece holds none itself, and a changed space or a moved brace is enough to fail.
struct Description {
    WORD id;
    std::vector<std::string> pieces;  // each statement, element head and brace, in order
};

// Neighbouring literals without a comma are one piece: the first three form the dialog's head. A
// comma added between them would put a tab into the expected text.
const Description kAboutBox = {
    16000,
    {
        "dialog(placement: place_column, child_horizontal: align_center, "
        "name: '$$$/OBJ/DialogName/AboutOBJ=About Alias|Wavefront File Format', "
        "win_dialog_type: standard_plugin_about) {",
        "user_item(placement: place_column, reverse: false, slot: 0, child_horizontal: align_center) {",
        "group(placement: place_row) {",
        "static_text(name: '$$$/OBJ/AboutBoxName=Alias|Wavefront File Format');",
        "static_text(name: '$$$/VelmorPlugin/VersionString/Version10=Version 10.0');",
        "}",
        "static_text(name: '$$$/OBJ/Static/Line2=objformat, the OBJ format plug-in, under the MIT licence');",
        "static_text(name: '$$$/OBJ/Static/Line3=A plug-in image format module that reads and writes');",
        "static_text(name: '$$$/OBJ/Static/Line4=the Alias|Wavefront file formats.');",
        "}",
        "}",
    },
};

// Slot numbers are unique but do not follow the order of the elements: 14 and 15 come first, 3 and
// 4 last. The statement that sets edit_label_width stands before the two rows that use it.
const Description kSizeDialog = {
    16001,
    {
        "use_mac_appearance = true;",
        "dialog(name: '$$$/VelmorPlugin/OBJ/DialogName/Name=Alias|Wavefront', placement: place_column, "
        "reverse: false) {",
        "edit_label_width = max( zstring_width( zstring:'$$$/VelmorPlugin/OBJ/Width=Width:'), "
        "zstring_width( zstring:'$$$/VelmorPlugin/OBJ/Height=Height:')) + gGap;",
        "group(placement: place_column) {",
        "group(placement: place_row, vertical: align_top, spacing: gLargeSpace) {",
        "group(placement: place_column, child_horizontal: align_left) {",
        "group(placement: place_row, child_horizontal: align_left) {",
        "static_text(name: '$$$/VelmorPlugin/OBJ/ImageSize=Image Size:', slot: 14);",
        "static_text(width: 12 * max_char_width(), slot: 15, view_id: 'size');",
        "}",
        "group(placement: place_column, child_horizontal: align_left) {",
        "group(placement: place_row) {",
        "static_text(width: edit_label_width, name: '$$$/VelmorPlugin/OBJ/Width=Width:', slot: 5);",
        "edit_text(width: 4 * max_char_width(), slot: 1, view_id: 20001, win_tab_stop: true);",
        "static_text(name: '$$$/VelmorPlugin/OBJ/Pixels=(pixels)', slot: 8);",
        "}",
        "group(placement: place_row) {",
        "static_text(width: edit_label_width, name: '$$$/VelmorPlugin/OBJ/Height=Height:', slot: 7);",
        "edit_text(width: 4 * max_char_width(), slot: 2, view_id: 20002, win_tab_stop: true);",
        "static_text(name: '$$$/VelmorPlugin/OBJ/Pixels=(pixels)', slot: 9);",
        "}",
        "}",
        "}",
        "group(placement: place_column, vertial: align_top) {",
        "button(name: gOKString, slot: 3, view_id: tkOKButton, default: true);",
        "button(name: gCancelString, slot: 4, view_id: tkCancelButton, default: false);",
        "}",
        "}",
        "}",
        "}",
    },
};

class DialogDescription : public testing::TestWithParam<Description> {};

TEST_P(DialogDescription, IsThePrefixTheTabSeparatedTextAndOneZero) {
    const Description& expected = GetParam();
    const auto bytes = ResourceBytes(L"EXVW", expected.id);
    ASSERT_TRUE(bytes.has_value());
    // Three bytes are the prefix and the zero around an empty text. Anything shorter would make
    // the range taken below run backwards.
    ASSERT_GE(bytes->size(), 3u);
    EXPECT_EQ((*bytes)[0], 0xFD);
    EXPECT_EQ((*bytes)[1], 0xFF);
    EXPECT_EQ(bytes->back(), 0);

    std::string text;
    // Only the first piece goes without a leading tab, so the pieces "a", "b" and "}" become
    // "a\tb\t}". The test for an empty text works because no description starts with an empty
    // piece.
    for (const std::string& piece : expected.pieces) text += (text.empty() ? "" : "\t") + piece;
    // The string is built from a range and so keeps zero bytes inside it; a second zero at the end
    // would therefore show up as a difference.
    EXPECT_EQ(std::string(bytes->begin() + 2, bytes->end() - 1), text);
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, DialogDescription, testing::Values(kAboutBox, kSizeDialog),
                         [](const testing::TestParamInfo<Description>& info) {
                             // Every id other than 16000 is named SizeDialog. A third description
                             // would need a name of its own, since test names within a suite must
                             // be unique.
                             return info.param.id == 16000 ? std::string("AboutBox") : std::string("SizeDialog");
                         });

}  // namespace
