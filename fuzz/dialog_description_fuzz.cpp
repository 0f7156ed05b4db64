// Dialog-description resources as a module could carry them, through the
// parser, the layout and the template writer. A template that comes out
// must read back under the system's rules with every control inside the
// dialog; a layout must always give a template.
#include <cstdint>
#include <span>

#include "platform/support/description/dialog_builder.h"
#include "tests/platform/support/description/template_reader.h"
#include "tests/platform/support/description/test_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dialog_description;
    const std::span<const uint8_t> resource(data, size);
    const std::optional<DialogLayout> layout = LayOutDescription(resource, dialog_description_test::kTestMetrics);
    const std::optional<std::vector<uint8_t>> bytes = BuildDialogTemplate(resource, dialog_description_test::kTestMetrics);
    if (layout.has_value() != bytes.has_value() && layout->controls.size() <= 0xFFFF) __builtin_trap();
    if (!bytes) return 0;
    const std::optional<dialog_description_test::TemplateContents> t = dialog_description_test::ReadTemplate(*bytes);
    if (!t || t->items.size() != layout->controls.size()) __builtin_trap();
    if (t->width != layout->width || t->height != layout->height) __builtin_trap();
    for (const auto& item : t->items) {
        if (item.x < kMargin || item.y < kMargin || item.width < 0 || item.height < 0) __builtin_trap();
        if (item.x + item.width > t->width - kMargin || item.y + item.height > t->height - kMargin) __builtin_trap();
    }
    return 0;
}
