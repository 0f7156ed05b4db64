/*
 * Counts units, testing the limit first, so text[limit] is never read.
 */
#include "render/wide_text.h"

std::size_t WideLength(const char16_t* text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != u'\0') ++length;
    return length;
}
