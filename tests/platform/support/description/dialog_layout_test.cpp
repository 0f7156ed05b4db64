// Placing the boxes: both dialogs whole in the test font, and the rules of
// columns, rows, alignment and natural sizes one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>

#include "platform/support/description/dialog_builder.h"
#include "tests/platform/support/description/descriptions.h"
#include "tests/platform/support/description/test_metrics.h"

namespace {

using namespace dialog_description;
using dialog_description_test::DescriptionResource;
using dialog_description_test::kTestMetrics;

std::optional<DialogLayout> Layout(const std::string& text) {
    return LayOutDescription(DescriptionResource(text), kTestMetrics);
}

std::string Rects(const DialogLayout& layout) {
    std::string out = std::to_string(layout.width) + "x" + std::to_string(layout.height) + ":";
    for (const Control& c : layout.controls) {
        out += " " + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.width) + "," +
               std::to_string(c.height);
    }
    return out;
}

// Every control lies inside the margins and no two cover the same point.
void ExpectInsideAndApart(const DialogLayout& layout) {
    const auto& cs = layout.controls;
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_GE(cs[i].x, kMargin) << i;
        EXPECT_GE(cs[i].y, kMargin) << i;
        EXPECT_LE(cs[i].x + cs[i].width, layout.width - kMargin) << i;
        EXPECT_LE(cs[i].y + cs[i].height, layout.height - kMargin) << i;
        EXPECT_GT(cs[i].width, 0) << i;
        EXPECT_GT(cs[i].height, 0) << i;
        for (size_t j = i + 1; j < cs.size(); ++j) {
            const bool apart = cs[i].x + cs[i].width <= cs[j].x || cs[j].x + cs[j].width <= cs[i].x ||
                               cs[i].y + cs[i].height <= cs[j].y || cs[j].y + cs[j].height <= cs[i].y;
            EXPECT_TRUE(apart) << i << " and " << j << " overlap";
        }
    }
}

TEST(DialogLayout, TheSizeDialogInTheTestFont) {
    const std::optional<DialogLayout> layout = Layout(dialog_description_test::SizeDialogText());
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->title, u"Alias|Wavefront");
    // Left: "Image Size:" and the 'size' field, then the width and height
    // rows with labels as wide as the wider one plus gGap; right, gLargeSpace
    // away: OK above Cancel.
    EXPECT_EQ(Rects(*layout),
              "196x54: 7,7,44,8 55,7,72,8"
              " 7,21,32,8 43,19,24,12 71,21,32,8"
              " 7,37,32,8 43,35,24,12 71,37,32,8"
              " 139,7,50,14 139,25,50,14");
    struct Expected {
        Box::Kind kind;
        uint16_t id;
        const char16_t* text;
        bool tabStop, isDefault;
    };
    const Expected expected[] = {
        {Box::Kind::StaticText, kNoControlId, u"Image Size:", false, false},
        {Box::Kind::StaticText, kNoControlId, u"", false, false},
        {Box::Kind::StaticText, kNoControlId, u"Width:", false, false},
        {Box::Kind::EditText, 20001, u"", true, false},
        {Box::Kind::StaticText, kNoControlId, u"(pixels)", false, false},
        {Box::Kind::StaticText, kNoControlId, u"Height:", false, false},
        {Box::Kind::EditText, 20002, u"", true, false},
        {Box::Kind::StaticText, kNoControlId, u"(pixels)", false, false},
        {Box::Kind::Button, 1, u"OK", false, true},
        {Box::Kind::Button, 2, u"Cancel", false, false},
    };
    ASSERT_EQ(layout->controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Control& c = layout->controls[i];
        EXPECT_EQ(c.kind, expected[i].kind) << i;
        EXPECT_EQ(c.id, expected[i].id) << i;
        EXPECT_EQ(c.text, expected[i].text) << i;
        EXPECT_EQ(c.tabStop, expected[i].tabStop) << i;
        EXPECT_EQ(c.isDefault, expected[i].isDefault) << i;
    }
    ExpectInsideAndApart(*layout);
}

TEST(DialogLayout, TheAboutBoxCentresEveryLine) {
    const std::optional<DialogLayout> layout = Layout(dialog_description_test::AboutBoxText());
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->title, u"About Alias|Wavefront File Format");
    const auto& cs = layout->controls;
    ASSERT_EQ(cs.size(), 5u);
    const char16_t* texts[] = {u"Alias|Wavefront File Format", u"Version 10.0",
                               u"objformat, the OBJ format plug-in, under the MIT licence",
                               u"A plug-in image format module that reads and writes",
                               u"the Alias|Wavefront file formats."};
    for (size_t i = 0; i < cs.size(); ++i) {
        EXPECT_EQ(cs[i].text, texts[i]);
        EXPECT_EQ(cs[i].width, dialog_description_test::TestTextWidth(texts[i])) << i;
        EXPECT_EQ(cs[i].id, kNoControlId) << i;
    }
    // The name and the version side by side, centred as one line.
    EXPECT_EQ(cs[0].y, cs[1].y);
    EXPECT_EQ(cs[1].x, cs[0].x + cs[0].width + kGap);
    const int32_t middle2 = layout->width;  // twice the middle, to stay in whole units
    EXPECT_NEAR(cs[0].x + cs[1].x + cs[1].width, middle2, 1);
    for (size_t i = 2; i < cs.size(); ++i) {
        EXPECT_NEAR(2 * cs[i].x + cs[i].width, middle2, 1) << i;
        EXPECT_EQ(cs[i].y, cs[i - 1].y + kTextHeight + kGap) << i;
    }
    // The widest line sets the width.
    int32_t widest = 0;
    for (const char16_t* text : texts) widest = std::max(widest, dialog_description_test::TestTextWidth(text));
    EXPECT_EQ(layout->width, 2 * kMargin + widest);
    ExpectInsideAndApart(*layout);
}

TEST(DialogLayout, ColumnsRowsAlignmentAndNaturalSizes) {
    struct Case {
        const char* text;
        const char* rects;
    };
    const Case cases[] = {
        // A column stacks with gGap; the widest child sets the width; left by default.
        {"dialog(){ static_text(name: 'abc'); static_text(name: 'a'); }", "26x34: 7,7,12,8 7,19,4,8"},
        // A row lines children up with gGap, static texts in its middle, others at its top.
        {"dialog(placement: place_row){ static_text(name: 'a'); edit_text(); button(); }",
         "116x28: 7,10,4,8 15,7,40,12 59,7,50,14"},
        // Spacing given; a column's children to the right, the middle or across it.
        {"dialog(spacing: 1){ static_text(width: 20); static_text(width: 4, horizontal: align_right);"
         " static_text(width: 4, horizontal: align_center); static_text(width: 4, horizontal: align_fill); }",
         "34x49: 7,7,20,8 23,16,4,8 15,25,4,8 7,34,20,8"},
        // A container's child alignment, and a child's own alignment before it.
        {"dialog(child_horizontal: align_right){ static_text(width: 20); static_text(width: 4);"
         " static_text(width: 4, horizontal: align_left); }",
         "34x46: 7,7,20,8 23,19,4,8 7,31,4,8"},
        // Down a row: bottom, fill, and the middle given to the row's children.
        {"dialog(placement: place_row, spacing: 0){ button(height: 20); button(vertical: align_bottom);"
         " button(vertical: align_fill); }",
         "164x34: 7,7,50,20 57,13,50,14 107,7,50,20"},
        {"dialog(placement: place_row, child_vertical: align_center){ button(height: 20); edit_text(); }",
         "108x34: 7,7,50,20 61,11,40,12"},
        // A given size is a control's size and a container's least size.
        {"dialog(){ group(width: 100, height: 30){ static_text(name: 'a'); } }", "114x44: 7,7,4,8"},
        {"dialog(){ button(name: 'a long caption', width: 10, height: 5); }", "24x19: 7,7,10,5"},
        // Buttons grow past 50 for long captions; an empty dialog is its margins,
        // and an empty group takes no room but its spacing.
        {"dialog(){ button(name: 'abcdefghijklm'); }", "80x28: 7,7,66,14"},
        {"dialog(){}", "14x14:"},
        {"dialog(){ group(){} static_text(name: 'a'); }", "18x26: 7,11,4,8"},
        // reverse: true lays the children out last to first.
        {"dialog(placement: place_row, reverse: true){ static_text(name: 'a'); static_text(name: 'bb'); }",
         "30x22: 7,7,8,8 19,7,4,8"},
        // The largest dialog a template holds, and no larger.
        {"dialog(){ static_text(width: 32753, height: 32753); }", "32767x32767: 7,7,32753,32753"},
    };
    for (const Case& c : cases) {
        const std::optional<DialogLayout> layout = Layout(c.text);
        ASSERT_TRUE(layout.has_value()) << c.text;
        EXPECT_EQ(Rects(*layout), c.rects) << c.text;
    }
    EXPECT_FALSE(Layout("dialog(){ static_text(width: 32754); }").has_value());
    EXPECT_FALSE(Layout("dialog(){ static_text(height: 2147483647); static_text(height: 2147483647); }").has_value());
    EXPECT_FALSE(Layout("dialog(placement: place_row, spacing: 2147483647){ button(); button(); }").has_value());
}

}  // namespace
