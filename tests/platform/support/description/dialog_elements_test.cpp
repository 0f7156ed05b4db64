// Elements as boxes: the kinds and attributes the layout understands, and
// descriptions it refuses to lay out.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/description/description_parser.h"
#include "platform/support/description/dialog_elements.h"
#include "tests/platform/support/description/descriptions.h"
#include "tests/platform/support/description/test_metrics.h"

namespace {

using namespace dialog_description;
using dialog_description_test::kTestMetrics;

std::optional<DialogBox> Elements(const std::string& text) {
    const std::optional<Description> parsed = ParseDescription(text);
    if (!parsed) return std::nullopt;
    return ReadDialogElements(*parsed, kTestMetrics);
}

TEST(DialogElements, TheSizeDialogAsBoxes) {
    const std::optional<DialogBox> dialog = Elements(dialog_description_test::SizeDialogText());
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->title, u"Alias|Wavefront");
    const Box& outer = dialog->content;
    EXPECT_EQ(outer.kind, Box::Kind::Column);
    ASSERT_EQ(outer.children.size(), 1u);
    const Box& sides = outer.children[0].children.at(0);
    EXPECT_EQ(sides.kind, Box::Kind::Row);
    EXPECT_EQ(sides.spacing, kLargeSpace);
    EXPECT_EQ(sides.vertical, Align::Start);
    ASSERT_EQ(sides.children.size(), 2u);

    const Box& fields = sides.children[0].children.at(1);
    EXPECT_EQ(fields.childHorizontal, Align::Start);
    const Box& widthRow = fields.children.at(0);
    ASSERT_EQ(widthRow.children.size(), 3u);
    // edit_label_width: the wider label ("Height:", 28) and gGap.
    EXPECT_EQ(widthRow.children[0].width, 28 + kGap);
    EXPECT_EQ(widthRow.children[0].text, u"Width:");
    EXPECT_EQ(widthRow.children[1].kind, Box::Kind::EditText);
    EXPECT_EQ(widthRow.children[1].width, 4 * 6);
    EXPECT_EQ(widthRow.children[1].id, 20001);
    EXPECT_TRUE(widthRow.children[1].tabStop);
    EXPECT_EQ(widthRow.children[2].text, u"(pixels)");
    EXPECT_EQ(fields.children.at(1).children.at(1).id, 20002);

    const Box& sizeField = sides.children[0].children.at(0).children.at(1);
    EXPECT_EQ(sizeField.width, 12 * 6);
    EXPECT_EQ(sizeField.id, kNoControlId);  // 'size' names a view, no number
    EXPECT_TRUE(sizeField.text.empty());

    const Box& buttons = sides.children[1];
    ASSERT_EQ(buttons.children.size(), 2u);
    EXPECT_EQ(buttons.children[0].kind, Box::Kind::Button);
    EXPECT_EQ(buttons.children[0].text, u"OK");
    EXPECT_EQ(buttons.children[0].id, 1);
    EXPECT_TRUE(buttons.children[0].isDefault);
    EXPECT_EQ(buttons.children[1].text, u"Cancel");
    EXPECT_EQ(buttons.children[1].id, 2);
    EXPECT_FALSE(buttons.children[1].isDefault);
    // "vertial" is no attribute the layout knows: left alone.
    EXPECT_EQ(buttons.vertical, Align::Default);
}

TEST(DialogElements, TheAboutBoxAsBoxes) {
    const std::optional<DialogBox> dialog = Elements(dialog_description_test::AboutBoxText());
    ASSERT_TRUE(dialog.has_value());
    EXPECT_EQ(dialog->title, u"About Alias|Wavefront File Format");
    EXPECT_EQ(dialog->content.childHorizontal, Align::Center);
    const Box& item = dialog->content.children.at(0);
    EXPECT_EQ(item.kind, Box::Kind::Column);
    EXPECT_EQ(item.childHorizontal, Align::Center);
    ASSERT_EQ(item.children.size(), 4u);
    EXPECT_EQ(item.children[0].kind, Box::Kind::Row);
    EXPECT_EQ(item.children[0].children.at(1).text, u"Version 10.0");
    EXPECT_EQ(item.children[3].text, u"the Alias|Wavefront file formats.");
}

TEST(DialogElements, AttributesAndTheirEffect) {
    // reverse: true turns the children round.
    std::optional<DialogBox> d = Elements("dialog(reverse: true){ static_text(name: 'a'); static_text(name: 'b'); }");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->content.children.at(0).text, u"b");
    // A statement inside an element serves what follows it.
    d = Elements("dialog(){ w = 30; group(placement: place_row, spacing: w / 3){ static_text(width: w, height: 9); } }");
    ASSERT_TRUE(d.has_value());
    const Box& row = d->content.children.at(0);
    EXPECT_EQ(row.kind, Box::Kind::Row);
    EXPECT_EQ(row.spacing, 10);
    EXPECT_EQ(row.children.at(0).width, 30);
    EXPECT_EQ(row.children.at(0).height, 9);
    // Alignments by their names across and down.
    d = Elements("dialog(){ button(horizontal: align_right, vertical: align_bottom); "
                 "group(child_horizontal: align_fill, child_vertical: align_center){} }");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->content.children.at(0).horizontal, Align::End);
    EXPECT_EQ(d->content.children.at(0).vertical, Align::End);
    EXPECT_EQ(d->content.children.at(1).childHorizontal, Align::Fill);
    EXPECT_EQ(d->content.children.at(1).childVertical, Align::Center);
    // Numbered views up to 65534; a view named by a text has no number.
    d = Elements("dialog(){ edit_text(view_id: 65534); edit_text(view_id: 0); edit_text(view_id: 'name'); }");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->content.children.at(0).id, 65534);
    EXPECT_EQ(d->content.children.at(1).id, 0);
    EXPECT_EQ(d->content.children.at(2).id, kNoControlId);
}

TEST(DialogElements, RefusesDescriptionsItCannotLayOut) {
    const char* cases[] = {
        // No dialog, two, or one inside another; other elements outside it.
        "",
        "use_mac_appearance = true;",
        "dialog(){} dialog(){}",
        "dialog(){ dialog(){} }",
        "static_text(name: 'a'); dialog(){}",
        // Elements of no kind the layout knows, and children under a control.
        "dialog(){ slider(); }",
        "dialog(){ static_text(){} }",
        "dialog(){ button(){ static_text(); } }",
        // Unknown variables, in attributes the layout uses or not, and in statements.
        "dialog(name: gTitle){}",
        "dialog(){ static_text(width: edit_label_width); }",
        "dialog(){ static_text(slot: gSlot); }",
        "dialog(){ x = gNothing; }",
        "dialog(placement: place_diagonal){}",
        // Values of the wrong kind for what the layout reads.
        "dialog(name: 3){}",
        "dialog(placement: align_top){}",
        "dialog(){ button(horizontal: align_top); }",
        "dialog(){ button(vertical: align_left); }",
        "dialog(){ button(horizontal: place_row); }",
        "dialog(){ button(width: 'wide'); }",
        "dialog(){ button(width: -1); }",
        "dialog(){ group(spacing: -4){} }",
        "dialog(){ button(default: 1); }",
        "dialog(){ edit_text(win_tab_stop: 'yes'); }",
        "dialog(reverse: align_left){}",
        // Control numbers out of range or given twice.
        "dialog(){ button(view_id: 65535); }",
        "dialog(){ button(view_id: 70000); }",
        "dialog(){ button(view_id: -1); }",
        "dialog(){ button(view_id: true); }",
        "dialog(){ button(view_id: 1); button(view_id: tkOKButton); }",
    };
    for (const char* text : cases) EXPECT_FALSE(Elements(text).has_value()) << text;
}

}  // namespace
