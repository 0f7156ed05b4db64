// Where CenterWindow puts a window: the arithmetic, apart from the system.
#pragma once

#include <cstdint>

#include "protocol/support_library.h"

namespace dialog_description {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The top-left corner for `window` centred on `reference` in the
// directions `how` asks for, and, with kKeepOnScreen, moved back inside
// `screen` as far as its size allows (its top-left corner stays visible).
void CenteredPosition(const Rect& window, const Rect& reference, const Rect& screen, uint32_t how, int32_t& x,
                      int32_t& y);

}  // namespace dialog_description
