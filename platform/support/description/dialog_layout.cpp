/*
 * Lays out a dialog in two passes over the same tree. Measure works from the leaves up and records
 * a size for each box in a flat list; Place works from the root down, reads that list back in step
 * and emits controls with absolute positions. Containers only steer positions and leave no control
 * behind. The total size is checked between the passes, before positions are narrowed to 32 bits.
 */
#include "platform/support/description/dialog_layout.h"

#include <algorithm>

namespace dialog_description {

namespace {

struct Extent {
    int64_t width = 0, height = 0;
};

// Good for one dialog: call Measure once on the root, then Place once on the same unchanged root,
// then TakeControls. Nothing resets the size list or the read position.
class Layout {
public:
    explicit Layout(const FontMetrics& metrics) : metrics_(metrics) {}

    // The natural size of every box, in the order of a depth-first walk;
    // sizes are kept wide so that no sum of 32-bit sizes overflows.
    Extent Measure(const Box& box) {
        // The slot is taken before the children are measured, so a parent precedes its subtree. An
        // index is kept rather than a reference because the recursion may reallocate the list.
        const size_t slot = sizes_.size();
        sizes_.emplace_back();
        Extent size;
        if (box.IsContainer()) {
            const bool row = box.kind == Box::Kind::Row;
            for (size_t i = 0; i < box.children.size(); ++i) {
                const Extent child = Measure(box.children[i]);
                // Two 50 by 14 buttons in a row with spacing 4 give 50 + 4 + 50 = 104 wide and 14
                // high.
                const int64_t gap = i == 0 ? 0 : box.spacing;
                size.width = row ? size.width + gap + child.width : std::max(size.width, child.width);
                size.height = row ? std::max(size.height, child.height) : size.height + gap + child.height;
            }
            // An unset size of -1 never wins here. With children needing 104, a given width of 80
            // still yields 104, while 200 yields 200.
            size.width = std::max<int64_t>(size.width, box.width);
            size.height = std::max<int64_t>(size.height, box.height);
        } else {
            const Extent natural = NaturalSize(box);
            size.width = box.width >= 0 ? box.width : natural.width;
            size.height = box.height >= 0 ? box.height : natural.height;
        }
        sizes_[slot] = size;
        return size;
    }

    // Places `box` in the cell at (x, y) of the given size; the walk visits
    // the boxes in Measure's order.
    void Place(const Box& box, int64_t x, int64_t y, int64_t width, int64_t height) {
        // Steps past this box's own slot, so next_ names the first child. When a child's Place
        // returns, next_ has passed its whole subtree and names the next sibling.
        ++next_;
        if (!box.IsContainer()) {
            Control control{box.kind, box.id, box.text, static_cast<int32_t>(x), static_cast<int32_t>(y),
                            static_cast<int32_t>(width), static_cast<int32_t>(height), box.tabStop, box.isDefault};
            controls_.push_back(std::move(control));
            return;
        }
        const bool row = box.kind == Box::Kind::Row;
        int64_t cursor = row ? x : y;
        for (const Box& child : box.children) {
            const Extent size = sizes_[next_];
            int64_t cx = x, cy = y, cw = size.width, ch = size.height;
            // Alignment acts only across the stacking direction. Along it a child keeps its
            // measured size, and spare room stays at the end of the container.
            if (row) {
                cx = cursor;
                AlignSpan(ChildAlign(box, child, false), cy, ch, y, height);
                cursor += cw + box.spacing;
            } else {
                cy = cursor;
                AlignSpan(ChildAlign(box, child, true), cx, cw, x, width);
                cursor += ch + box.spacing;
            }
            // Passes on the size after alignment, so a container stretched by Fill aligns its own
            // children within the larger cell.
            Place(child, cx, cy, cw, ch);
        }
    }

    std::vector<Control> TakeControls() { return std::move(controls_); }

private:
    Extent NaturalSize(const Box& box) const {
        switch (box.kind) {
            case Box::Kind::StaticText:
                return {std::max<int64_t>(metrics_.textWidth(box.text), 0), kTextHeight};
            case Box::Kind::EditText:
                return {kEditWidth, kEditHeight};
            case Box::Kind::Button:
                // Widened before the padding is added, so the sum cannot overflow. A text 30 wide
                // gives 42 and is raised to 50; one 60 wide gives 72.
                return {std::max<int64_t>(int64_t{metrics_.textWidth(box.text)} + kButtonPadding, kButtonWidth),
                        kButtonHeight};
            case Box::Kind::Column:
            case Box::Kind::Row:
                break;
        }
        return {};
    }

    // `across` is true for the horizontal alignment, used for children of a column. The result is
    // never Default.
    static Align ChildAlign(const Box& parent, const Box& child, bool across) {
        const Align own = across ? child.horizontal : child.vertical;
        if (own != Align::Default) return own;
        const Align inherited = across ? parent.childHorizontal : parent.childVertical;
        if (inherited != Align::Default) return inherited;
        if (!across && child.kind == Box::Kind::StaticText) return Align::Center;
        return Align::Start;
    }

    // Moves (or stretches) a span of `length` at `at` within the cell.
    static void AlignSpan(Align align, int64_t& at, int64_t& length, int64_t cell, int64_t cellLength) {
        at = cell;
        switch (align) {
            // A text 8 high in a row 14 high at y 7 lands at 7 + (14 - 8) / 2 = 10.
            case Align::Center: at = cell + (cellLength - length) / 2; break;
            case Align::End: at = cell + cellLength - length; break;
            case Align::Fill: length = cellLength; break;
            case Align::Default:
            case Align::Start: break;
        }
    }

    const FontMetrics& metrics_;
    std::vector<Extent> sizes_;
    size_t next_ = 0;
    std::vector<Control> controls_;
};

}  // namespace

std::optional<DialogLayout> LayOutDialog(const DialogBox& dialog, const FontMetrics& metrics) {
    Layout layout(metrics);
    const Extent content = layout.Measure(dialog.content);
    const int64_t width = content.width + 2 * kMargin;
    const int64_t height = content.height + 2 * kMargin;
    // The limit includes both margins, so the content itself may be at most 32767 - 14 = 32753
    // units each way.
    if (width > kLargestExtent || height > kLargestExtent) return std::nullopt;
    layout.Place(dialog.content, kMargin, kMargin, content.width, content.height);
    DialogLayout out;
    out.title = dialog.title;
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.controls = layout.TakeControls();
    return out;
}

}  // namespace dialog_description
