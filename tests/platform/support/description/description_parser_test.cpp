// The description language's syntax: every form the plug-in's two
// descriptions use, and texts that are not descriptions.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/description/description_parser.h"
#include "tests/platform/support/description/descriptions.h"

namespace {

using namespace dialog_description;

std::string Dump(const Expression& e) {
    switch (e.kind) {
        case Expression::Kind::Number: return std::to_string(e.number);
        case Expression::Kind::Text: return "'" + e.text + "'";
        case Expression::Kind::Name: return e.text;
        case Expression::Kind::Tagged: return e.text + ":" + Dump(e.operands[0]);
        case Expression::Kind::Negate: return "-" + Dump(e.operands[0]);
        case Expression::Kind::Binary:
            return "(" + Dump(e.operands[0]) + e.op + Dump(e.operands[1]) + ")";
        case Expression::Kind::Call: {
            std::string out = e.text + "(";
            for (size_t i = 0; i < e.operands.size(); ++i) out += (i ? "," : "") + Dump(e.operands[i]);
            return out + ")";
        }
    }
    return "?";
}

std::string Dump(const std::vector<Node>& nodes) {
    std::string out;
    for (const Node& node : nodes) {
        if (!out.empty()) out += ' ';
        if (node.kind == Node::Kind::Statement) {
            out += node.name + "=" + Dump(node.value) + ";";
            continue;
        }
        out += node.name + "(";
        for (size_t i = 0; i < node.attributes.size(); ++i) {
            out += (i ? "," : "") + node.attributes[i].name + ":" + Dump(node.attributes[i].value);
        }
        out += ")";
        if (node.hasBraces) out += "{" + Dump(node.children) + "}";
    }
    return out;
}

TEST(DescriptionSyntax, ReadsEveryFormTheDescriptionsUse) {
    struct Case {
        const char* text;
        const char* syntax;
    };
    const Case cases[] = {
        {"use_mac_appearance = true;", "use_mac_appearance=true;"},
        // The statement of the size dialog: calls, a tagged argument, a sum.
        {"w = max( zstring_width( zstring:'$$$/A=Width:'), zstring_width( zstring:'$$$/B=Height:')) + gGap;",
         "w=(max(zstring_width(zstring:'$$$/A=Width:'),zstring_width(zstring:'$$$/B=Height:'))+gGap);"},
        {"w = 12 * max_char_width();", "w=(12*max_char_width());"},
        // Precedence, grouping, signs and the order of equal operators.
        {"x = 1 + 2 * 3 - 4 / 2;", "x=((1+(2*3))-(4/2));"},
        {"x = (1 + 2) * -3;", "x=((1+2)*-3);"},
        {"x = 8 - 2 - 1;", "x=((8-2)-1);"},
        // Elements: attribute lists, children in braces, leaves with or without a semicolon.
        {"dialog(name: 'T', placement: place_column, reverse: false)\t{\tbutton(name: gOKString, view_id: tkOKButton, "
         "default: true);\t}",
         "dialog(name:'T',placement:place_column,reverse:false){button(name:gOKString,view_id:tkOKButton,default:"
         "true)}"},
        {"group(){static_text(slot: 1) static_text(slot: 2)};", "group(){static_text(slot:1) static_text(slot:2)}"},
        {"group() {}", "group(){}"},
        {"static_text()", "static_text()"},
        {"static_text(view_id: 'size', width: edit_label_width)", "static_text(view_id:'size',width:edit_label_width)"},
        // Statements inside an element, before and after its children.
        {"dialog(){ a = 1; group(){ b = a; } }", "dialog(){a=1; group(){b=a;}}"},
        // Texts: any byte but the quote, a backslash taking the next byte as it stands.
        {"x = 'Alias|Wavefront';", "x='Alias|Wavefront';"},
        {"x = 'Alias\\|Wavefront';", "x='Alias|Wavefront';"},
        {"x = 'it\\'s';", "x='it's';"},
        {"x = '';", "x='';"},
        {"x = 'tab\there, ( ) { } ; ='; ", "x='tab\there, ( ) { } ; =';"},
        // Blanks of every kind between words, none needed around punctuation.
        {"\r\n a\t=\n2 ;", "a=2;"},
        {"a=2;b=a;", "a=2; b=a;"},
        {"", ""},
        {"x = 2147483647;", "x=2147483647;"},
    };
    for (const Case& c : cases) {
        const std::optional<Description> parsed = ParseDescription(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(Dump(*parsed), c.syntax) << c.text;
    }
}

TEST(DescriptionSyntax, ReadsBothDialogDescriptionsWhole) {
    const std::optional<Description> size = ParseDescription(dialog_description_test::SizeDialogText());
    ASSERT_TRUE(size.has_value());
    ASSERT_EQ(size->size(), 2u);
    EXPECT_EQ(Dump({(*size)[0]}), "use_mac_appearance=true;");
    EXPECT_EQ((*size)[1].name, "dialog");
    // The dialog's statement, then its one column.
    ASSERT_EQ((*size)[1].children.size(), 2u);
    EXPECT_EQ((*size)[1].children[0].kind, Node::Kind::Statement);
    EXPECT_EQ((*size)[1].children[1].name, "group");

    const std::optional<Description> about = ParseDescription(dialog_description_test::AboutBoxText());
    ASSERT_TRUE(about.has_value());
    ASSERT_EQ(about->size(), 1u);
    ASSERT_EQ((*about)[0].children.size(), 1u);
    EXPECT_EQ((*about)[0].children[0].name, "user_item");
    EXPECT_EQ((*about)[0].children[0].children.size(), 4u);
}

TEST(DescriptionSyntax, RefusesTextsThatAreNotDescriptions) {
    const std::string deep = std::string(kDeepestNesting + 1, '(') + "1" + std::string(kDeepestNesting + 1, ')');
    std::string deepElements;
    for (int i = 0; i <= kDeepestNesting + 1; ++i) deepElements += "group(){";
    deepElements += std::string(kDeepestNesting + 2, '}');
    std::string longChain = "x = 1";
    for (int i = 0; i <= kDeepestNesting; ++i) longChain += " + 1";
    const std::string cases[] = {
        // Braces and parentheses that do not pair up.
        "dialog() {",
        "dialog() { group() { }",
        "dialog() }",
        "}",
        "dialog( {}",
        "x = max(1, 2;",
        "x = (1 + 2;",
        // Statements without their parts.
        "x = 1",
        "x = ;",
        "x 1;",
        "= 1;",
        "x = 1 +;",
        "x = 1 2;",
        // Attributes without a name, a colon or a value.
        "dialog(name 'T')",
        "dialog(: 'T')",
        "dialog(name:)",
        "dialog(name: 'T',)",
        "dialog(name: 'T' placement: place_row)",
        // Words that begin no token.
        "x = 'unterminated;",
        "x = 'ends in a backslash\\",
        "x = 1 # comment;",
        "x = \"double\";",
        "x = 12px;",
        "x = 2147483648;",
        "x = 1.5;",
        // Deeper than the parser follows.
        "x = " + deep + ";",
        deepElements,
        longChain + ";",
    };
    for (const std::string& text : cases) EXPECT_FALSE(ParseDescription(text).has_value()) << text;
}

}  // namespace
