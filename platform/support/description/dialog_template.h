// The layout as the in-memory dialog template that the system's
// indirect dialog calls read: a DLGTEMPLATE header with its menu, class,
// title and font, then one DLGITEMTEMPLATE per control, each starting on
// a 4-byte boundary, all little-endian and in 16-bit characters.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/support/description/dialog_layout.h"

namespace dialog_description {

// The window styles and predefined classes a template names; the Windows
// build checks them against the system's headers.
namespace template_format {
inline constexpr uint32_t kPopup = 0x80000000;
inline constexpr uint32_t kChild = 0x40000000;
inline constexpr uint32_t kVisible = 0x10000000;
inline constexpr uint32_t kCaption = 0x00C00000;
inline constexpr uint32_t kBorder = 0x00800000;
inline constexpr uint32_t kSysMenu = 0x00080000;
inline constexpr uint32_t kTabStop = 0x00010000;
inline constexpr uint32_t kModalFrame = 0x00000080;  // DS_MODALFRAME
inline constexpr uint32_t kSetFont = 0x00000040;     // DS_SETFONT
inline constexpr uint32_t kAutoHScroll = 0x00000080; // ES_AUTOHSCROLL
inline constexpr uint32_t kDefPushButton = 0x00000001;
inline constexpr uint32_t kClientEdge = 0x00000200;  // WS_EX_CLIENTEDGE

inline constexpr uint16_t kButtonClass = 0x0080;
inline constexpr uint16_t kEditClass = 0x0081;
inline constexpr uint16_t kStaticClass = 0x0082;
inline constexpr uint16_t kOrdinalMarker = 0xFFFF;

inline constexpr uint32_t kDialogStyle = kPopup | kCaption | kSysMenu | kModalFrame | kSetFont;
inline constexpr uint16_t kFontPoints = 8;
inline constexpr char16_t kFontFace[] = u"MS Shell Dlg";
inline constexpr size_t kHeaderSize = 18;  // DLGTEMPLATE
inline constexpr size_t kItemSize = 18;    // DLGITEMTEMPLATE
}  // namespace template_format

// The window style and extended style of a control of the layout.
uint32_t ControlStyle(const Control& control);
uint32_t ControlExtendedStyle(const Control& control);

// The template's bytes, or nothing for more controls than a template
// counts. The block comes from the standard allocator, whose alignment
// meets the 4-byte alignment the system asks of a template.
std::optional<std::vector<uint8_t>> WriteDialogTemplate(const DialogLayout& layout);

}  // namespace dialog_description
