// PIDMWinExpressDialog: a module's dialog-description resource as a dialog
// template. The library owns every template it answers: one per module and
// resource, replaced when the same one is asked for again, and all released
// when the dialog service closes (DeinitializePIExpressDialogs), so a caller
// runs the template right away and never frees it.
#include <windows.h>

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "platform/support/description/dialog_builder.h"
#include "platform/support/description/dialog_template.h"
#include "platform/support/dialog_font.h"
#include "platform/support/express_dialog.h"
#include "protocol/support_library.h"

namespace {

namespace format = dialog_description::template_format;
static_assert(format::kPopup == WS_POPUP && format::kChild == WS_CHILD && format::kVisible == WS_VISIBLE);
static_assert(format::kCaption == WS_CAPTION && format::kBorder == WS_BORDER && format::kSysMenu == WS_SYSMENU);
static_assert(format::kTabStop == WS_TABSTOP && format::kModalFrame == DS_MODALFRAME);
static_assert(format::kSetFont == DS_SETFONT && format::kAutoHScroll == ES_AUTOHSCROLL);
static_assert(format::kDefPushButton == BS_DEFPUSHBUTTON && format::kClientEdge == WS_EX_CLIENTEDGE);
static_assert(format::kHeaderSize == sizeof(DLGTEMPLATE) && format::kItemSize == sizeof(DLGITEMTEMPLATE));

// Templates answered since the dialog service last closed; one thread.
std::map<std::pair<HINSTANCE, int32_t>, std::vector<uint8_t>> templates;

std::span<const uint8_t> DescriptionResource(HINSTANCE instance, int32_t resourceId) {
    if (resourceId <= 0 || resourceId > 0xFFFF) return {};
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resourceId), L"EXVW");
    if (!found) return {};
    HGLOBAL loaded = LoadResource(instance, found);
    const DWORD size = SizeofResource(instance, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const uint8_t*>(bytes), size};
}

}  // namespace

void ReleaseDialogTemplates() { templates.clear(); }

const void* HOSTCALL PIDMWinExpressDialog(void* moduleInstance, int32_t resourceId) {
    try {
        HINSTANCE instance = static_cast<HINSTANCE>(moduleInstance);
        const std::span<const uint8_t> resource = DescriptionResource(instance, resourceId);
        if (resource.empty()) return nullptr;
        const DialogFont font;
        if (!font.usable()) return nullptr;
        const dialog_description::FontMetrics metrics{
            [&font](std::u16string_view text) { return font.TextWidth(text); }};
        std::optional<std::vector<uint8_t>> built = dialog_description::BuildDialogTemplate(resource, metrics);
        if (!built) return nullptr;
        std::vector<uint8_t>& kept = templates[{instance, resourceId}];
        kept = std::move(*built);
        return kept.data();
    } catch (...) {
        // Out of memory: no template, as for a description that cannot be built.
        return nullptr;
    }
}
