// The font that dialog templates of this library name (8-point
// "MS Shell Dlg"), measured with GDI the way the dialog manager measures
// it, so that texts fit the controls laid out for them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

class DialogFont {
public:
    DialogFont();
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // False when no device context or font could be had.
    bool usable() const { return baseWidth_ > 0; }
    // The width of `text` in dialog units, rounded up.
    int32_t TextWidth(std::u16string_view text) const;

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int32_t baseWidth_ = 0;  // the dialog's horizontal base unit, in pixels
};
