#include "platform/support/description/window_centering.h"

#include <algorithm>

namespace dialog_description {

namespace {

// One direction: the start of a span of `length` centred on the reference
// span, then pulled inside the screen's span.
int32_t Centre(int64_t start, int64_t length, int64_t refStart, int64_t refEnd, int64_t screenStart,
               int64_t screenEnd, bool centre, bool keep) {
    int64_t at = centre ? refStart + (refEnd - refStart - length) / 2 : start;
    if (keep) at = std::max(std::min(at, screenEnd - length), screenStart);
    return static_cast<int32_t>(at);
}

}  // namespace

void CenteredPosition(const Rect& window, const Rect& reference, const Rect& screen, uint32_t how, int32_t& x,
                      int32_t& y) {
    const bool keep = (how & kKeepOnScreen) != 0;
    x = Centre(window.left, int64_t{window.right} - window.left, reference.left, reference.right, screen.left,
               screen.right, (how & kCenterAcross) != 0, keep);
    y = Centre(window.top, int64_t{window.bottom} - window.top, reference.top, reference.bottom, screen.top,
               screen.bottom, (how & kCenterDown) != 0, keep);
}

}  // namespace dialog_description
