/*
 * Walks a parsed description once, in order, and builds the tree of boxes that the layout works
 * on. Statements feed one environment for the whole walk, and each attribute is evaluated against
 * what has been bound so far, so the order of nodes matters. The same walk collects the numbered
 * ids of all boxes to find duplicates. The first failure at any depth ends the walk, and the
 * caller gets no partial dialog.
 */
#include "platform/support/description/dialog_elements.h"

#include <algorithm>
#include <set>

#include "platform/support/description/text_encoding.h"

namespace dialog_description {

namespace {

// A "group" or "user_item" starts as a column; a "placement" attribute may turn it into a row
// later. An unlisted name gives nothing, which makes the whole read fail.
std::optional<Box::Kind> KindOf(const std::string& element) {
    if (element == "group" || element == "user_item") return Box::Kind::Column;
    if (element == "static_text") return Box::Kind::StaticText;
    if (element == "edit_text") return Box::Kind::EditText;
    if (element == "button") return Box::Kind::Button;
    return std::nullopt;
}

// Only the edge names of the asked direction count: "align_left" given for a vertical alignment
// returns false and so rejects the dialog.
bool ReadAlign(const Value& v, bool across, Align& out) {
    if (v.kind != Value::Kind::Enumerator) return false;
    const std::string_view start = across ? "align_left" : "align_top";
    const std::string_view end = across ? "align_right" : "align_bottom";
    if (v.text == start) out = Align::Start;
    else if (v.text == end) out = Align::End;
    else if (v.text == "align_center") out = Align::Center;
    else if (v.text == "align_fill") out = Align::Fill;
    else return false;
    return true;
}

bool ReadSize(const Value& v, int32_t& out) {
    // Refusing negative numbers keeps -1 free to mean "not given"; 0 is a valid given size.
    if (v.kind != Value::Kind::Number || v.number < 0) return false;
    out = static_cast<int32_t>(v.number);
    return true;
}

bool ReadFlag(const Value& v, bool& out) {
    if (v.kind != Value::Kind::Boolean) return false;
    out = v.number != 0;
    return true;
}

// Serves one description only, because bindings and used ids pile up in its members.
class ElementReader {
public:
    explicit ElementReader(const FontMetrics& metrics) : environment_(metrics) {}

    std::optional<DialogBox> Read(const Description& description) {
        std::optional<DialogBox> dialog;
        for (const Node& node : description) {
            if (node.kind == Node::Kind::Statement) {
                if (!environment_.Bind(node.name, node.value)) return std::nullopt;
                continue;
            }
            if (node.name != "dialog" || dialog) return std::nullopt;
            dialog.emplace();
            // A non-null title marks the root: its box keeps the default Column kind, and its
            // "name" goes to the title.
            if (!ReadElement(node, dialog->content, &dialog->title)) return std::nullopt;
        }
        return dialog;
    }

private:
    // `title` is the dialog's; other elements have none.
    bool ReadElement(const Node& node, Box& box, std::u16string* title) {
        if (!title) {
            const std::optional<Box::Kind> kind = KindOf(node.name);
            if (!kind) return false;
            box.kind = *kind;
        }
        bool reverse = false;
        for (const Attribute& attribute : node.attributes) {
            // Attributes are evaluated before the statements inside the element's braces are
            // bound, so they cannot use names that are first bound there.
            const std::optional<Value> v = environment_.Evaluate(attribute.value);
            if (!v || !ReadAttribute(attribute.name, *v, box, title, reverse)) return false;
        }
        // Tests the braces, not the children, so a control with empty braces is refused too.
        if (node.hasBraces && !box.IsContainer()) return false;
        for (const Node& child : node.children) {
            if (child.kind == Node::Kind::Statement) {
                if (!environment_.Bind(child.name, child.value)) return false;
                continue;
            }
            // The reference to the new child stays valid during the recursion, which grows only
            // the child's own list and not this one.
            box.children.emplace_back();
            if (!ReadElement(child, box.children.back(), nullptr)) return false;
        }
        // Reversed only after all children are read, so statements and expressions still take
        // effect in written order. Only direct children swap places: A, B, C becomes C, B, A, with
        // each one's own children untouched.
        if (reverse) std::reverse(box.children.begin(), box.children.end());
        return true;
    }

    bool ReadAttribute(const std::string& name, const Value& v, Box& box, std::u16string* title, bool& reverse) {
        if (name == "name") {
            if (v.kind != Value::Kind::Text) return false;
            (title ? *title : box.text) = Utf16FromCodePage1252(DisplayText(v.text));
            return true;
        }
        if (name == "placement") {
            if (v.kind != Value::Kind::Enumerator) return false;
            if (v.text != "place_column" && v.text != "place_row") return false;
            // On a control the value is checked but has no effect; storing it would turn the
            // control into a container.
            if (box.IsContainer()) box.kind = v.text == "place_row" ? Box::Kind::Row : Box::Kind::Column;
            return true;
        }
        if (name == "horizontal") return ReadAlign(v, true, box.horizontal);
        if (name == "vertical") return ReadAlign(v, false, box.vertical);
        if (name == "child_horizontal") return ReadAlign(v, true, box.childHorizontal);
        if (name == "child_vertical") return ReadAlign(v, false, box.childVertical);
        if (name == "width") return ReadSize(v, box.width);
        if (name == "height") return ReadSize(v, box.height);
        if (name == "spacing") return ReadSize(v, box.spacing);
        if (name == "win_tab_stop") return ReadFlag(v, box.tabStop);
        if (name == "default") return ReadFlag(v, box.isDefault);
        if (name == "reverse") return ReadFlag(v, reverse);
        if (name == "view_id") return ReadId(v, box);
        return true;
    }

    // A numbered view is a control the dialog's procedure can find; a view
    // named by a text ('size') is one only the description knows.
    bool ReadId(const Value& v, Box& box) {
        // The box keeps kNoControlId, and the text is not checked for duplicates.
        if (v.kind == Value::Kind::Text) return true;
        // kNoControlId itself is refused, so the largest usable number is 65534.
        if (v.kind != Value::Kind::Number || v.number < 0 || v.number >= kNoControlId) return false;
        box.id = static_cast<uint16_t>(v.number);
        // The insertion fails when any earlier box, container or control, already took the number.
        return ids_.insert(box.id).second;
    }

    Environment environment_;
    std::set<uint16_t> ids_;
};

}  // namespace

std::optional<DialogBox> ReadDialogElements(const Description& description, const FontMetrics& metrics) {
    return ElementReader(metrics).Read(description);
}

}  // namespace dialog_description
