/*
 * Holds the template font selected in a memory device context for the object's lifetime, and
 * converts pixel widths measured there into dialog units through a base unit computed once at
 * construction.
 */
#include "platform/support/dialog_font.h"

#include "platform/support/description/dialog_template.h"

DialogFont::DialogFont() {
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return;
    // A negative height asks for character height without internal leading; 8 points at 96 dpi
    // gives -11.
    const int height = -MulDiv(dialog_description::template_format::kFontPoints, GetDeviceCaps(dc_, LOGPIXELSY), 72);
    font_ = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        reinterpret_cast<const wchar_t*>(dialog_description::template_format::kFontFace));
    if (!font_) return;
    previous_ = SelectObject(dc_, font_);
    // The dialog manager's average: half the letters' width, rounded.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    if (GetTextExtentPoint32W(dc_, kLetters, 52, &size)) baseWidth_ = (size.cx / 26 + 1) / 2;
}

DialogFont::~DialogFont() {
    // The font must be deselected before it can be deleted.
    if (previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
}

int32_t DialogFont::TextWidth(std::u16string_view text) const {
    SIZE size{};
    if (text.empty() || !GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.data()),
                                               static_cast<int>(text.size()), &size)) {
        return 0;
    }
    // A base unit spans four dialog units. With a base of 6, 25 pixels give (100 + 5) / 6 = 17.
    // Check usable() first, as the base is the divisor.
    return static_cast<int32_t>((int64_t{size.cx} * 4 + baseWidth_ - 1) / baseWidth_);
}
