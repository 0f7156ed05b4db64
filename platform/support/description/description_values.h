// What the expressions of a dialog description stand for: numbers in dialog
// units, truth values, texts and the layout's enumerators, with the host's
// own variables and functions that measure text in the dialog's font.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/support/description/description_syntax.h"
#include "protocol/support_library.h"

namespace dialog_description {

// The dialog font as the layout sees it: the width of a text in dialog
// units, rounded up. A dialog unit is a quarter of the font's average
// character width across and an eighth of its height down.
struct FontMetrics {
    std::function<int32_t(std::u16string_view)> textWidth;
};

// The host's variables.
inline constexpr int32_t kGap = 4;          // gGap: between related elements
inline constexpr int32_t kLargeSpace = 12;  // gLargeSpace: between groups

struct Value {
    enum class Kind { Number, Boolean, Text, Enumerator };
    Kind kind = Kind::Number;
    int64_t number = 0;  // a number, or 1 and 0 for true and false
    std::string text;    // a text as written, or an enumerator's name
};

// The text a user sees for a text value: a localisation string
// ("$$$/Key=Default") shows its default; other texts show as they stand.
std::string DisplayText(std::string_view text);

// The variables of one description, bound in the order its statements
// come; the host's variables and the enumerators cannot be rebound.
class Environment {
public:
    explicit Environment(const FontMetrics& metrics) : metrics_(metrics) {}

    // False when the name is the host's or an enumerator, or the value
    // cannot be evaluated.
    bool Bind(const std::string& name, const Expression& value);

    // The value, or nothing for an unknown name or function, a wrong
    // argument, a division by zero or a number beyond 32 bits.
    std::optional<Value> Evaluate(const Expression& expression) const;

private:
    std::optional<Value> Lookup(const std::string& name) const;
    std::optional<Value> Call(const Expression& call) const;
    std::optional<int64_t> TextWidth(const Expression& argument) const;

    const FontMetrics& metrics_;
    std::map<std::string, Value> bound_;
};

}  // namespace dialog_description
