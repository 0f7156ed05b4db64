// A font for layout tests: 4 units a character, 2 for a blank, 6 for the
// wide letters m and w (so max_char_width() is 6).
#pragma once

#include "platform/support/description/description_values.h"

namespace dialog_description_test {

inline int32_t TestTextWidth(std::u16string_view text) {
    int32_t width = 0;
    for (const char16_t c : text) {
        width += (c == u'm' || c == u'M' || c == u'w' || c == u'W') ? 6 : c == u' ' ? 2 : 4;
    }
    return width;
}

inline const dialog_description::FontMetrics kTestMetrics{TestTextWidth};

}  // namespace dialog_description_test
