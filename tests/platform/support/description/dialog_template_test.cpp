// Template bytes: the exact block for a small dialog, both dialogs read
// back field by field, and resources that are no description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/support/description/dialog_builder.h"
#include "platform/support/description/dialog_template.h"
#include "tests/platform/support/description/descriptions.h"
#include "tests/platform/support/description/template_reader.h"
#include "tests/platform/support/description/test_metrics.h"

namespace {

using namespace dialog_description;
using namespace dialog_description::template_format;
using dialog_description_test::DescriptionResource;
using dialog_description_test::kTestMetrics;
using dialog_description_test::ReadTemplate;
using dialog_description_test::TemplateContents;

TEST(DialogTemplate, TheBytesOfASmallDialog) {
    const std::optional<std::vector<uint8_t>> bytes =
        BuildDialogTemplate(DescriptionResource("dialog(name: 'T'){ button(name: 'OK', view_id: 1, default: true); }"),
                            kTestMetrics);
    ASSERT_TRUE(bytes.has_value());
    // Numbers are stored low byte first, so the first four bytes read as the style 0x80C800C0. The
    // fixed header takes 18 bytes, menu and class 4, the title 4, the point size 2 and the font
    // name 26, which makes 54; two bytes of padding bring the item to 56.
    const std::vector<uint8_t> expected = {
        0xC0, 0x00, 0xC8, 0x80,  // popup, caption, system menu, modal frame, font
        0, 0, 0, 0,              // no extended style
        1, 0,                    // one item
        0, 0, 0, 0,              // x, y
        64, 0, 28, 0,            // 50 + 2 * 7 by 14 + 2 * 7 dialog units
        0, 0, 0, 0,              // no menu, the dialog class
        'T', 0, 0, 0,            // title
        8, 0,                    // points
        'M', 0, 'S', 0, ' ', 0, 'S', 0, 'h', 0, 'e', 0, 'l', 0, 'l', 0, ' ', 0, 'D', 0, 'l', 0, 'g', 0, 0, 0,
        0, 0,                    // the item starts on a 4-byte boundary, offset 56
        0x01, 0x00, 0x01, 0x50,  // child, visible, tab stop, default push button
        0, 0, 0, 0,              // no extended style
        7, 0, 7, 0, 50, 0, 14, 0,
        1, 0,                    // id
        0xFF, 0xFF, 0x80, 0x00,  // the button class by ordinal
        'O', 0, 'K', 0, 0, 0,    // caption
        0, 0,                    // no creation data
    };
    // Comparing the vectors compares their lengths too, so nothing may follow the last item's
    // creation data, not even padding: 86 bytes in all.
    EXPECT_EQ(*bytes, expected);
    // Windows wants a template in memory on a 4-byte boundary. The item offsets are counted from
    // the start of the block, so they are aligned in memory only if the block itself is.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes->data()) % 4, 0u);
}

// Takes one resource down two paths, to the layout and to the finished template, then reads the
// template back and expects each field to match the layout. The ASSERT lines leave only this
// function, so a failure in one dialog does not keep the caller from checking the next.
void ExpectTemplateOfLayout(const std::string& text) {
    const std::vector<uint8_t> resource = DescriptionResource(text);
    const std::optional<DialogLayout> layout = LayOutDescription(resource, kTestMetrics);
    const std::optional<std::vector<uint8_t>> bytes = BuildDialogTemplate(resource, kTestMetrics);
    ASSERT_TRUE(layout.has_value());
    ASSERT_TRUE(bytes.has_value());
    std::string why;
    const std::optional<TemplateContents> t = ReadTemplate(*bytes, &why);
    ASSERT_TRUE(t.has_value()) << why;
    EXPECT_EQ(t->style, kDialogStyle);
    EXPECT_EQ(t->extendedStyle, 0u);
    EXPECT_EQ(t->width, layout->width);
    EXPECT_EQ(t->height, layout->height);
    EXPECT_EQ(t->title, layout->title);
    EXPECT_EQ(t->fontPoints, 8);
    EXPECT_EQ(t->fontFace, u"MS Shell Dlg");
    // The loop walks both lists with one index, so unequal lengths must stop the check here.
    ASSERT_EQ(t->items.size(), layout->controls.size());
    for (size_t i = 0; i < t->items.size(); ++i) {
        const auto& item = t->items[i];
        const Control& c = layout->controls[i];
        EXPECT_EQ(item.offset % 4, 0u) << i;
        EXPECT_EQ(item.x, c.x) << i;
        EXPECT_EQ(item.y, c.y) << i;
        EXPECT_EQ(item.width, c.width) << i;
        EXPECT_EQ(item.height, c.height) << i;
        EXPECT_EQ(item.id, c.id) << i;
        EXPECT_EQ(item.text, c.text) << i;
        // Only the two bits common to all controls are masked out here; the rest depends on the
        // kind and is checked in the switch.
        EXPECT_EQ(item.style & (kChild | kVisible), kChild | kVisible) << i;
        switch (c.kind) {
            case Box::Kind::EditText:
                EXPECT_EQ(item.classAtom, kEditClass) << i;
                EXPECT_EQ(item.style & (kBorder | kAutoHScroll), kBorder | kAutoHScroll) << i;
                EXPECT_EQ(item.extendedStyle, kClientEdge) << i;
                // An edit field has a tab stop only if the layout gives it one, unlike a button.
                EXPECT_EQ((item.style & kTabStop) != 0, c.tabStop) << i;
                break;
            case Box::Kind::Button:
                EXPECT_EQ(item.classAtom, kButtonClass) << i;
                EXPECT_EQ((item.style & kDefPushButton) != 0, c.isDefault) << i;
                // A button gets its tab stop whatever the layout says: OK in the size dialog has
                // tabStop false there, and its item must still carry the bit.
                EXPECT_NE(item.style & kTabStop, 0u) << i;
                break;
            default:
                EXPECT_EQ(item.classAtom, kStaticClass) << i;
                // The whole style is compared, not a mask, so a static text may carry no further
                // bit, a tab stop included.
                EXPECT_EQ(item.style, kChild | kVisible) << i;
                break;
        }
    }
}

TEST(DialogTemplate, BothDialogsReadBackAsTheirLayout) {
    ExpectTemplateOfLayout(dialog_description_test::SizeDialogText());
    ExpectTemplateOfLayout(dialog_description_test::AboutBoxText());
}

TEST(DialogTemplate, TextsEndAtTheirFirstZero) {
    DialogLayout layout;
    // The length 5 is needed: built from the pointer alone, the string would already end at the
    // zero and the test would prove nothing. In the template a zero closes the title, so "cd"
    // would be read as part of the next field.
    layout.title = std::u16string(u"ab\0cd", 5);
    const std::optional<std::vector<uint8_t>> bytes = WriteDialogTemplate(layout);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<TemplateContents> t = ReadTemplate(*bytes);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->title, u"ab");
}

TEST(DialogTemplate, AtMostTheControlsATemplateCounts) {
    DialogLayout layout;
    // The template counts its items in 16 bits, so 65535 is the most it can hold. One more would
    // wrap the count to 0, and the writer has to refuse it instead.
    layout.controls.resize(0xFFFF);
    const std::optional<std::vector<uint8_t>> bytes = WriteDialogTemplate(layout);
    ASSERT_TRUE(bytes.has_value());
    const std::optional<TemplateContents> t = ReadTemplate(*bytes);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->items.size(), 0xFFFFu);
    layout.controls.emplace_back();
    EXPECT_FALSE(WriteDialogTemplate(layout).has_value());
}

TEST(DialogTemplate, ResourcesThatAreNoDescription) {
    const std::string text = dialog_description_test::SizeDialogText();
    const std::vector<uint8_t> whole = DescriptionResource(text);
    // Copies bytes as they are, without the framing that DescriptionResource adds, for rows that
    // bring their own prefix and zeros.
    auto bytes = [](std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<uint8_t> noZero(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<uint8_t> truncatedThenEnded = truncated;
    // With the closing zero back, the framing is right again, so this case must be refused for its
    // cut-off text, whereas the one above already lacks the ending.
    truncatedThenEnded.push_back(0);
    std::vector<uint8_t> noPrefix(whole.begin() + 2, whole.end());
    std::vector<uint8_t> swappedPrefix = whole;
    std::swap(swappedPrefix[0], swappedPrefix[1]);
    std::vector<uint8_t> zeroInside = DescriptionResource("dialog(){}");
    // The bytes become prefix, "dialog(){}", 0, 'x', 0. What stands before the first zero is a
    // complete description, yet the resource is refused as a whole and not read up to that zero.
    zeroInside.insert(zeroInside.end() - 1, {0, 'x'});
    struct Case {
        const char* what;
        std::vector<uint8_t> resource;
    };
    const Case cases[] = {
        {"empty", {}},
        {"prefix only", {0xFD, 0xFF}},
        {"first prefix byte only", {0xFD}},
        {"no closing zero byte", noZero},
        {"cut short", truncated},
        {"cut short, then ended", truncatedThenEnded},
        {"no prefix", noPrefix},
        {"prefix bytes swapped", swappedPrefix},
        {"a zero byte inside", zeroInside},
        {"an empty description", {0xFD, 0xFF, 0}},
        {"a text without a dialog", DescriptionResource("use_mac_appearance = true;")},
        {"unbalanced braces", DescriptionResource("dialog(){ group(){ }")},
        {"an unknown variable", DescriptionResource("dialog(){ static_text(width: gNarrow); }")},
        {"a description after a zero byte", bytes(std::string("\xFD\xFF\0dialog(){}\0", 14))},
    };
    for (const Case& c : cases) EXPECT_FALSE(BuildDialogTemplate(c.resource, kTestMetrics).has_value()) << c.what;
    // The undamaged resource must build, which shows that the refusals of its altered copies come
    // from the alterations.
    EXPECT_TRUE(BuildDialogTemplate(whole, kTestMetrics).has_value());
    EXPECT_EQ(DescriptionText(whole), text);
    // An empty text in a correct frame is still a text, so DescriptionText returns it; the builder
    // refuses the same bytes above because they hold no dialog.
    EXPECT_EQ(DescriptionText(std::vector<uint8_t>{0xFD, 0xFF, 0}), "");
}

}  // namespace
