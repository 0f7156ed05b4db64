// Places the boxes of a dialog: every size and position in dialog units,
// measured from the top left of the dialog's client area.
//
// - A column stacks its children top to bottom, a row left to right, with
//   the container's spacing (gGap unless given) between neighbours; a
//   container is as wide and as high as its children need, and at least
//   as large as a size it is given.
// - A child sits in its cell by its own alignment, else by its container's
//   child alignment, else at the left of a column and the top of a row;
//   static texts in a row default to its middle so that labels line up
//   with the fields beside them. Fill stretches the child over the cell.
// - Controls take the size they are given, else their natural one: static
//   texts their text's width and one line (8 units), edit fields 40 by 12,
//   buttons their text plus padding, at least 50 by 14.
// - The dialog holds its content with a margin of 7 units on every side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/support/description/dialog_elements.h"

namespace dialog_description {

inline constexpr int32_t kMargin = 7;
inline constexpr int32_t kTextHeight = 8;
inline constexpr int32_t kEditWidth = 40;
inline constexpr int32_t kEditHeight = 12;
inline constexpr int32_t kButtonWidth = 50;
inline constexpr int32_t kButtonHeight = 14;
inline constexpr int32_t kButtonPadding = 12;
// Dialog templates hold sizes and positions as signed 16-bit numbers.
inline constexpr int32_t kLargestExtent = 32767;

struct Control {
    Box::Kind kind = Box::Kind::StaticText;
    uint16_t id = kNoControlId;
    std::u16string text;
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool tabStop = false;
    bool isDefault = false;
};

struct DialogLayout {
    std::u16string title;
    int32_t width = 0, height = 0;  // the client area
    std::vector<Control> controls;  // in the description's order
};

// The placed controls, or nothing when the dialog would be larger than a
// template can hold.
std::optional<DialogLayout> LayOutDialog(const DialogBox& dialog, const FontMetrics& metrics);

}  // namespace dialog_description
