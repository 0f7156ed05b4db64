/*
 * Serialises a finished layout into the bytes of a dialog template: the header, title and font
 * first, then one record per control in layout order. Fields are appended strictly in sequence, so
 * the order of the write calls is the format itself.
 */
#include "platform/support/description/dialog_template.h"

#include <new>
#include <string_view>

namespace dialog_description {

static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 4, "templates must start on a 4-byte boundary");

namespace {

using namespace template_format;

class TemplateWriter {
public:
    void U16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    // Keeps the low 16 bits, so callers must pass values within the signed 16-bit range, which
    // LayOutDialog's size limit is there to ensure.
    void I16(int32_t v) { U16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    // A zero-terminated text; a zero inside it would end it early.
    void Text(std::u16string_view text) {
        for (const char16_t c : text) {
            if (c == 0) break;
            U16(c);
        }
        U16(0);
    }
    // Pads relative to the start of the buffer, which gives aligned addresses only because the
    // buffer itself starts on such a boundary.
    void AlignTo4() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

uint16_t ClassOf(Box::Kind kind) {
    switch (kind) {
        case Box::Kind::EditText: return kEditClass;
        case Box::Kind::Button: return kButtonClass;
        default: return kStaticClass;
    }
}

}  // namespace

uint32_t ControlStyle(const Control& control) {
    uint32_t style = kChild | kVisible | (control.tabStop ? kTabStop : 0);
    switch (control.kind) {
        case Box::Kind::EditText: return style | kBorder | kAutoHScroll;
        // Buttons get a tab stop even when the description does not ask for one.
        case Box::Kind::Button: return style | kTabStop | (control.isDefault ? kDefPushButton : 0);
        default: return style;
    }
}

uint32_t ControlExtendedStyle(const Control& control) {
    return control.kind == Box::Kind::EditText ? kClientEdge : 0;
}

std::optional<std::vector<uint8_t>> WriteDialogTemplate(const DialogLayout& layout) {
    // The control count is a 16-bit field.
    if (layout.controls.size() > 0xFFFF) return std::nullopt;
    TemplateWriter out;
    out.U32(kDialogStyle);
    out.U32(0);
    out.U16(static_cast<uint16_t>(layout.controls.size()));
    out.I16(0);
    out.I16(0);
    out.I16(layout.width);
    out.I16(layout.height);
    out.U16(0);  // no menu
    out.U16(0);  // the system's dialog class
    out.Text(layout.title);
    // Size and face must be present because kDialogStyle includes kSetFont.
    out.U16(kFontPoints);
    out.Text(kFontFace);
    for (const Control& control : layout.controls) {
        // Texts vary in length: a three-character title ends the header part at byte 58, so the
        // first control starts at 60.
        out.AlignTo4();
        out.U32(ControlStyle(control));
        out.U32(ControlExtendedStyle(control));
        out.I16(control.x);
        out.I16(control.y);
        out.I16(control.width);
        out.I16(control.height);
        out.U16(control.id);
        // Announces that the next word is a predefined class number, not a class name.
        out.U16(kOrdinalMarker);
        out.U16(ClassOf(control.kind));
        out.Text(control.text);
        out.U16(0);  // no creation data
    }
    return out.Take();
}

}  // namespace dialog_description
