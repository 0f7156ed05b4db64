// What expressions evaluate to: the host's variables, the measuring
// functions in the dialog's font, arithmetic within 32 bits, texts as users
// see them, and what cannot be evaluated.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/description/description_parser.h"
#include "platform/support/description/description_values.h"
#include "platform/support/description/text_encoding.h"
#include "tests/platform/support/description/test_metrics.h"

namespace {

using namespace dialog_description;
using dialog_description_test::kTestMetrics;

// The statements of `text`, bound in order; nothing when one fails.
std::optional<Value> LastValue(const std::string& text, const std::string& name) {
    // A text that does not parse and a statement that does not bind both come back as nothing, so
    // a caller that gets no value cannot tell from the result which of the two steps failed.
    const std::optional<Description> parsed = ParseDescription(text);
    if (!parsed) return std::nullopt;
    // One environment serves the whole text, so each statement sees the names bound by those
    // before it.
    Environment environment(kTestMetrics);
    for (const Node& node : *parsed) {
        if (!environment.Bind(node.name, node.value)) return std::nullopt;
    }
    // The variable is read through a Name expression built by hand, so the lookup takes the same
    // Evaluate path as a reference inside a description.
    Expression variable;
    variable.kind = Expression::Kind::Name;
    variable.text = name;
    return environment.Evaluate(variable);
}

// Each row is bound to x as a statement and read back. Division drops the fraction toward zero, so
// -7 / 2 is -3. A localisation string is measured by its default alone: "Width:" is 6 for the W
// and 4 for each of the other five characters, 26 in all.
TEST(DescriptionValues, NumbersFromArithmeticHostVariablesAndMeasuringFunctions) {
    struct Case {
        const char* expression;
        int64_t value;
    };
    const Case cases[] = {
        {"2 + 3 * 4", 14},
        {"(2 + 3) * 4", 20},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"-3 + 5", 2},
        {"--3", 3},
        {"gGap", kGap},
        {"gLargeSpace", kLargeSpace},
        {"tkOKButton", 1},
        {"tkCancelButton", 2},
        {"max(1, 5, 3)", 5},
        {"min(4, -2, 3)", -2},
        {"max(7)", 7},
        // The test font: 6 for W, 4 for the other characters, 2 for a blank.
        {"zstring_width( zstring:'$$$/A/Width=Width:')", 6 + 5 * 4},
        {"zstring_width('Height:')", 7 * 4},
        {"zstring_width('a b')", 4 + 2 + 4},
        {"zstring_width('')", 0},
        {"max_char_width()", 6},
        {"12 * max_char_width()", 72},
        {"max( zstring_width( zstring:'$$$/A=Width:'), zstring_width( zstring:'$$$/B=Height:')) + gGap", 28 + kGap},
        {"2147483647", 2147483647},
        {"0 - 2147483647", -2147483647},
    };
    for (const Case& c : cases) {
        const std::optional<Value> v = LastValue(std::string("x = ") + c.expression + ";", "x");
        // The checks below dereference the value, so a row without one has to end the test here;
        // the streamed expression tells which row it was.
        ASSERT_TRUE(v.has_value()) << c.expression;
        EXPECT_EQ(v->kind, Value::Kind::Number) << c.expression;
        EXPECT_EQ(v->number, c.value) << c.expression;
    }
}

// Every row checks both the number and the text, so the side a kind does not use must stay 0 or
// empty. A truth value keeps 1 or 0 in the number, an enumerator its own name in the text. A
// localisation string evaluates to its full text, key included; cutting it down to the default is
// left to DisplayText.
TEST(DescriptionValues, TextsTruthValuesAndEnumerators) {
    struct Case {
        const char* expression;
        Value::Kind kind;
        int64_t number;
        const char* text;
    };
    const Case cases[] = {
        {"gOKString", Value::Kind::Text, 0, "OK"},
        {"gCancelString", Value::Kind::Text, 0, "Cancel"},
        {"'$$$/A=Default'", Value::Kind::Text, 0, "$$$/A=Default"},
        {"true", Value::Kind::Boolean, 1, ""},
        {"false", Value::Kind::Boolean, 0, ""},
        {"place_row", Value::Kind::Enumerator, 0, "place_row"},
        {"align_top", Value::Kind::Enumerator, 0, "align_top"},
        {"standard_plugin_about", Value::Kind::Enumerator, 0, "standard_plugin_about"},
    };
    for (const Case& c : cases) {
        const std::optional<Value> v = LastValue(std::string("x = ") + c.expression + ";", "x");
        ASSERT_TRUE(v.has_value()) << c.expression;
        EXPECT_EQ(v->kind, c.kind) << c.expression;
        EXPECT_EQ(v->number, c.number) << c.expression;
        EXPECT_EQ(v->text, c.text) << c.expression;
    }
}

TEST(DescriptionValues, StatementsBindInOrderAndMayRebindTheirOwnNames) {
    // Values are computed when bound: b becomes 6 while a is 2, then a becomes 6 + 1. The 7 shows
    // that the later binding of a replaced the earlier one.
    const std::optional<Value> v = LastValue("a = 2; b = a * 3; a = b + 1;", "a");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->number, 7);
}

TEST(DescriptionValues, RefusesWhatCannotBeEvaluated) {
    // The accepted range is the same on both sides of zero: -2147483647 passes in the number test,
    // and one less is refused here. 65536 * 65536 is 2 to the 32nd, far past the upper end.
    const char* cases[] = {
        // Names nobody bound, or bound only later.
        "x = gHugeSpace;",
        "x = y; y = 1;",
        "x = align_middle;",
        // Functions unknown or called wrongly.
        "x = width_of('a');",
        "x = max();",
        "x = min();",
        "x = max(1, 'a');",
        "x = zstring_width();",
        "x = zstring_width('a', 'b');",
        "x = zstring_width(3);",
        "x = zstring_width(name: 'a');",
        "x = max_char_width(1);",
        // Arithmetic on what is no number, or beyond 32 bits, or by zero.
        "x = 'a' + 1;",
        "x = true * 2;",
        "x = -gOKString;",
        "x = 1 / 0;",
        "x = 2147483647 + 1;",
        "x = 0 - 2147483647 - 1;",
        "x = 65536 * 65536;",
        // The host's variables and the enumerators are not the description's to bind.
        "gGap = 3;",
        "tkOKButton = 5;",
        "place_row = 1;",
        "true = false;",
    };
    for (const char* text : cases) {
        const std::optional<Description> parsed = ParseDescription(text);
        // Every text here is well formed, so the refusal has to come from Bind and not from the
        // parser.
        ASSERT_TRUE(parsed.has_value()) << text;
        Environment environment(kTestMetrics);
        bool bound = true;
        // Once a statement fails, the short circuit keeps the later ones from being bound, as in
        // LastValue.
        for (const Node& node : *parsed) bound = bound && environment.Bind(node.name, node.value);
        EXPECT_FALSE(bound) << text;
    }
}

TEST(DescriptionValues, LocalisationStringsShowTheirDefault) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Only a text that begins with "$$$/" and has an equals sign is cut, and the first equals sign
    // decides: "$$$/A=x=y" shows "x=y". An empty default shows as empty, while a key without an
    // equals sign or with only two dollar signs is shown unchanged.
    const Case cases[] = {
        {"$$$/VelmorPlugin/OBJ/Width=Width:", "Width:"},
        {"$$$/OBJ/Static/Line2=", ""},
        {"$$$/A=x=y", "x=y"},
        {"$$$/NoDefault", "$$$/NoDefault"},
        {"Plain text", "Plain text"},
        {"$$/A=Not a key", "$$/A=Not a key"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayText(c.text), c.shown) << c.text;
}

TEST(DescriptionValues, SingleByteTextsBecomeUtf16ByCodePage1252) {
    EXPECT_EQ(Utf16FromCodePage1252("Alias|Wavefront"), u"Alias|Wavefront");
    // From 0x80 to 0x9F the code page departs from Latin-1, so 0x80 becomes U+20AC; from 0xA0 up
    // each byte keeps its own number.
    EXPECT_EQ(Utf16FromCodePage1252("\x80\x85\x9F\xA0\xE9\xFF"), u"\u20AC\u2026\u0178\u00A0\u00E9\u00FF");
    // These five bytes have no character in the code page; each becomes the control code of the
    // same number, so none is dropped or replaced.
    EXPECT_EQ(Utf16FromCodePage1252("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
}

}  // namespace
