/*
 * Evaluates expression trees to numbers, truth values, texts or enumerators. Bind evaluates a
 * statement's expression at once and stores the result, so a variable must be bound before another
 * expression uses it. Evaluate walks the tree and sends names to Lookup and functions to Call,
 * which measures texts through the font metrics. A part that has no value leaves the whole
 * expression without one.
 */
#include "platform/support/description/description_values.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/support/description/text_encoding.h"

namespace dialog_description {

namespace {

// The range is symmetric: -2147483647 is accepted, -2147483648 is not.
constexpr int64_t kLargest = 2147483647;

constexpr std::array<std::string_view, 9> kEnumerators = {
    "place_column", "place_row",   "align_left", "align_center", "align_right",
    "align_top",    "align_bottom", "align_fill", "standard_plugin_about",
};

std::optional<Value> HostVariable(const std::string& name) {
    if (name == "gGap") return Value{Value::Kind::Number, kGap, {}};
    if (name == "gLargeSpace") return Value{Value::Kind::Number, kLargeSpace, {}};
    if (name == "tkOKButton") return Value{Value::Kind::Number, kOKButton, {}};
    if (name == "tkCancelButton") return Value{Value::Kind::Number, kCancelButton, {}};
    if (name == "gOKString") return Value{Value::Kind::Text, 0, "OK"};
    if (name == "gCancelString") return Value{Value::Kind::Text, 0, "Cancel"};
    return std::nullopt;
}

// Truth values carry 1 or 0 but have their own kind, so arithmetic refuses them. The other
// enumerators carry just their name.
std::optional<Value> Enumerator(const std::string& name) {
    if (name == "true" || name == "false") return Value{Value::Kind::Boolean, name == "true" ? 1 : 0, {}};
    if (std::find(kEnumerators.begin(), kEnumerators.end(), name) == kEnumerators.end()) return std::nullopt;
    return Value{Value::Kind::Enumerator, 0, name};
}

// Computed numbers pass through this check. Operands therefore stay below 2^31 in magnitude, and
// even their product, below 2^62, fits 64 bits before it is checked in turn.
std::optional<Value> Number(int64_t n) {
    if (n > kLargest || n < -kLargest) return std::nullopt;
    return Value{Value::Kind::Number, n, {}};
}

}  // namespace

std::string DisplayText(std::string_view text) {
    if (text.substr(0, 4) != "$$$/") return std::string(text);
    // The first equals sign ends the key, so "$$$/K=a=b" shows "a=b". A key without one is shown
    // whole.
    const size_t equals = text.find('=');
    return std::string(equals == std::string_view::npos ? text : text.substr(equals + 1));
}

bool Environment::Bind(const std::string& name, const Expression& value) {
    if (HostVariable(name) || Enumerator(name)) return false;
    // The value is computed before the name is stored, so a variable can be rebound from its old
    // value: after "x = 4;", "x = x + 1;" gives 5.
    std::optional<Value> evaluated = Evaluate(value);
    if (!evaluated) return false;
    bound_[name] = std::move(*evaluated);
    return true;
}

std::optional<Value> Environment::Lookup(const std::string& name) const {
    // Bind refuses the names of the first two groups, so a bound variable is never hidden by them.
    if (std::optional<Value> host = HostVariable(name)) return host;
    if (std::optional<Value> enumerator = Enumerator(name)) return enumerator;
    const auto found = bound_.find(name);
    if (found == bound_.end()) return std::nullopt;
    return found->second;
}

std::optional<Value> Environment::Evaluate(const Expression& e) const {
    switch (e.kind) {
        case Expression::Kind::Number:
            return Number(e.number);
        case Expression::Kind::Text:
            // The text keeps its localisation key here; TextWidth strips it before measuring.
            return Value{Value::Kind::Text, 0, e.text};
        case Expression::Kind::Name:
            return Lookup(e.text);
        case Expression::Kind::Call:
            return Call(e);
        case Expression::Kind::Tagged:
            // A tag names the type of a function's argument, nothing else.
            return std::nullopt;
        case Expression::Kind::Negate: {
            // Negate and Binary nodes need their operands in place, as the parser builds them; the
            // count is not checked here.
            const std::optional<Value> v = Evaluate(e.operands[0]);
            if (!v || v->kind != Value::Kind::Number) return std::nullopt;
            return Number(-v->number);
        }
        case Expression::Kind::Binary: {
            // Both sides must be numbers, so adding two texts gives nothing rather than joining
            // them.
            const std::optional<Value> a = Evaluate(e.operands[0]);
            const std::optional<Value> b = Evaluate(e.operands[1]);
            if (!a || !b || a->kind != Value::Kind::Number || b->kind != Value::Kind::Number) return std::nullopt;
            switch (e.op) {
                case '+': return Number(a->number + b->number);
                case '-': return Number(a->number - b->number);
                case '*': return Number(a->number * b->number);
                case '/':
                    if (b->number == 0) return std::nullopt;
                    // Integer division drops the fraction towards zero: 7 / 2 is 3 and -7 / 2 is
                    // -3.
                    return Number(a->number / b->number);
                default: return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// Accepts the text plain or with the tag zstring; another tag is refused. What is measured is the
// text the user sees, so "$$$/Key=Default" counts as "Default", converted from code page 1252 to
// UTF-16.
std::optional<int64_t> Environment::TextWidth(const Expression& argument) const {
    const Expression& text = argument.kind == Expression::Kind::Tagged ? argument.operands[0] : argument;
    if (argument.kind == Expression::Kind::Tagged && argument.text != "zstring") return std::nullopt;
    const std::optional<Value> v = Evaluate(text);
    if (!v || v->kind != Value::Kind::Text) return std::nullopt;
    return metrics_.textWidth(Utf16FromCodePage1252(DisplayText(v->text)));
}

std::optional<Value> Environment::Call(const Expression& call) const {
    const std::vector<Expression>& args = call.operands;
    if (call.text == "zstring_width") {
        if (args.size() != 1) return std::nullopt;
        const std::optional<int64_t> width = TextWidth(args[0]);
        if (!width) return std::nullopt;
        return Number(*width);
    }
    if (call.text == "max_char_width") {
        if (!args.empty()) return std::nullopt;
        int64_t widest = 0;
        // Measures the 95 printable ASCII characters one at a time, each as a text of length one.
        for (char16_t c = u' '; c <= u'~'; ++c) widest = std::max<int64_t>(widest, metrics_.textWidth({&c, 1}));
        return Number(widest);
    }
    if (call.text == "max" || call.text == "min") {
        if (args.empty()) return std::nullopt;
        std::optional<int64_t> result;
        for (const Expression& arg : args) {
            const std::optional<Value> v = Evaluate(arg);
            if (!v || v->kind != Value::Kind::Number) return std::nullopt;
            // The first argument starts the result. Starting from 0 would make max(-5, -3) answer
            // 0 instead of -3.
            if (!result) result = v->number;
            result = call.text == "max" ? std::max(*result, v->number) : std::min(*result, v->number);
        }
        return Number(*result);
    }
    return std::nullopt;
}

}  // namespace dialog_description
