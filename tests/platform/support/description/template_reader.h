// Reads dialog template bytes back, checking every rule the system relies
// on: little-endian fields, items on 4-byte boundaries after zero padding,
// predefined classes by ordinal, texts ended inside the block, and nothing
// after the last item.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dialog_description_test {

struct TemplateItem {
    size_t offset = 0;
    uint32_t style = 0, extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    uint16_t classAtom = 0;
    std::u16string text;
};

struct TemplateContents {
    uint32_t style = 0, extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    std::u16string title;
    uint16_t fontPoints = 0;
    std::u16string fontFace;
    std::vector<TemplateItem> items;
};

// The contents, or nothing when the bytes break a rule; `why` says which.
std::optional<TemplateContents> ReadTemplate(std::span<const uint8_t> bytes, std::string* why = nullptr);

}  // namespace dialog_description_test
