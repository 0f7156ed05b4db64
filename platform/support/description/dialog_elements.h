// The elements of a description as boxes to lay out: containers that stack
// their children in a column or a row, and the controls they hold, with
// every attribute the layout understands evaluated and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/support/description/description_syntax.h"
#include "platform/support/description/description_values.h"

namespace dialog_description {

enum class Align { Default, Start, Center, End, Fill };

// The identifier of a control the description gives no number to.
inline constexpr uint16_t kNoControlId = 0xFFFF;

struct Box {
    enum class Kind { Column, Row, StaticText, EditText, Button };
    Kind kind = Kind::Column;
    std::u16string text;
    // Given sizes; -1 when the description leaves them to the layout. A
    // control takes its given size; a container grows beyond it to fit.
    int32_t width = -1;
    int32_t height = -1;
    uint16_t id = kNoControlId;
    bool tabStop = false;
    bool isDefault = false;
    // Where the box sits in its cell, and the default for a container's
    // children; left and top are Start, right and bottom End.
    Align horizontal = Align::Default;
    Align vertical = Align::Default;
    Align childHorizontal = Align::Default;
    Align childVertical = Align::Default;
    int32_t spacing = kGap;
    std::vector<Box> children;

    bool IsContainer() const { return kind == Kind::Column || kind == Kind::Row; }
};

struct DialogBox {
    std::u16string title;
    Box content;
};

// The one dialog element of the description, after the statements before
// it, or nothing when the description has no dialog or more than one, an
// element of an unknown kind, children under a control, an attribute the
// layout understands with a value of the wrong kind, a numbered control id
// given twice, or an expression that cannot be evaluated. Attributes that
// the layout has no use for are evaluated and otherwise left alone.
std::optional<DialogBox> ReadDialogElements(const Description& description, const FontMetrics& metrics);

}  // namespace dialog_description
