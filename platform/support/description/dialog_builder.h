// A dialog-description resource, from its bytes to a dialog template.
//
// The resource is the bytes 0xFD, 0xFF, the description's text in
// single-byte characters, and one zero byte that ends it; a zero byte
// anywhere else, or a missing prefix or end, is no description.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/support/description/dialog_layout.h"

namespace dialog_description {

// The text between the prefix and the closing zero byte, or nothing.
std::optional<std::string_view> DescriptionText(std::span<const uint8_t> resource);

// The layout of a resource's dialog, or nothing when the resource or its
// text is not a description the layout can place.
std::optional<DialogLayout> LayOutDescription(std::span<const uint8_t> resource, const FontMetrics& metrics);

// The whole template, or nothing: never part of one.
std::optional<std::vector<uint8_t>> BuildDialogTemplate(std::span<const uint8_t> resource,
                                                       const FontMetrics& metrics);

}  // namespace dialog_description
