/*
 * Takes a resource through the stages from raw bytes to a finished dialog template.
 * DescriptionText unwraps the text, LayOutDescription parses it, reads its elements and places
 * them, and BuildDialogTemplate writes the result out. Each stage runs only when the one before it
 * succeeded.
 */
#include "platform/support/description/dialog_builder.h"

#include <algorithm>

#include "platform/support/description/description_parser.h"
#include "platform/support/description/dialog_elements.h"
#include "platform/support/description/dialog_template.h"

namespace dialog_description {

// The size is tested first, so the indexing stays in range. The result is a view into the
// resource, which must outlive it.
std::optional<std::string_view> DescriptionText(std::span<const uint8_t> resource) {
    if (resource.size() < 3 || resource[0] != 0xFD || resource[1] != 0xFF || resource.back() != 0) return std::nullopt;
    // Three bytes are framing, two in front and one behind: a resource of 10 bytes holds 7 of
    // text, and one of 3 bytes holds an empty text.
    const std::span<const uint8_t> text = resource.subspan(2, resource.size() - 3);
    if (std::find(text.begin(), text.end(), uint8_t{0}) != text.end()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<DialogLayout> LayOutDescription(std::span<const uint8_t> resource, const FontMetrics& metrics) {
    const std::optional<std::string_view> text = DescriptionText(resource);
    if (!text) return std::nullopt;
    const std::optional<Description> description = ParseDescription(*text);
    if (!description) return std::nullopt;
    // The same metrics serve reading and layout, so widths computed in expressions and those used
    // in placing agree on the font.
    const std::optional<DialogBox> dialog = ReadDialogElements(*description, metrics);
    if (!dialog) return std::nullopt;
    return LayOutDialog(*dialog, metrics);
}

std::optional<std::vector<uint8_t>> BuildDialogTemplate(std::span<const uint8_t> resource,
                                                       const FontMetrics& metrics) {
    const std::optional<DialogLayout> layout = LayOutDescription(resource, metrics);
    if (!layout) return std::nullopt;
    return WriteDialogTemplate(*layout);
}

}  // namespace dialog_description
