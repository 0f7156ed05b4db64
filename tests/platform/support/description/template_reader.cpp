/*
 * Decodes a dialog template in one forward pass over borrowed bytes. ReadTemplate takes the
 * header, then calls ReadItem as often as the header's count says, and both draw on one ByteReader
 * whose position only advances. The first failure ends the read: a reason goes to the caller's
 * string if there is one, and no partial contents are returned.
 */
#include "tests/platform/support/description/template_reader.h"

namespace dialog_description_test {

namespace {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool U16(uint16_t& v) {
        // Fails without moving when fewer than two bytes remain, so the position never passes the
        // end.
        if (at_ + 2 > bytes_.size()) return false;
        v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool I16(int16_t& v) {
        uint16_t u = 0;
        if (!U16(u)) return false;
        v = static_cast<int16_t>(u);
        return true;
    }
    bool U32(uint32_t& v) {
        uint16_t low = 0, high = 0;
        if (!U16(low) || !U16(high)) return false;
        v = low | uint32_t{high} << 16;
        return true;
    }
    // The closing zero is consumed but not stored.
    bool Text(std::u16string& text) {
        uint16_t c = 0;
        while (U16(c)) {
            if (c == 0) return true;
            text.push_back(c);
        }
        return false;
    }
    // Counts from the start of the span: at 30, two zero bytes must follow to reach 32.
    bool SkipPaddingTo4() {
        while (at_ % 4 != 0) {
            if (at_ >= bytes_.size() || bytes_[at_] != 0) return false;
            ++at_;
        }
        return true;
    }
    size_t at() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

bool Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

bool ReadItem(ByteReader& in, TemplateItem& item, std::string* why) {
    if (!in.SkipPaddingTo4()) return Fail(why, "item padding is not zero or runs past the end");
    item.offset = in.at();
    uint16_t marker = 0, creation = 0;
    if (!in.U32(item.style) || !in.U32(item.extendedStyle) || !in.I16(item.x) || !in.I16(item.y) ||
        !in.I16(item.width) || !in.I16(item.height) || !in.U16(item.id)) {
        return Fail(why, "item header cut short");
    }
    // 0xFFFF announces a class number; a class given by name would start with another value.
    if (!in.U16(marker) || marker != 0xFFFF || !in.U16(item.classAtom)) return Fail(why, "class not by ordinal");
    if (!in.Text(item.text)) return Fail(why, "item text not ended");
    if (!in.U16(creation) || creation != 0) return Fail(why, "creation data");
    return true;
}

}  // namespace

std::optional<TemplateContents> ReadTemplate(std::span<const uint8_t> bytes, std::string* why) {
    ByteReader in(bytes);
    TemplateContents t;
    uint16_t count = 0, menu = 0, windowClass = 0;
    // The conditions run left to right, so their order is the byte order of the header.
    if (!in.U32(t.style) || !in.U32(t.extendedStyle) || !in.U16(count) || !in.I16(t.x) || !in.I16(t.y) ||
        !in.I16(t.width) || !in.I16(t.height)) {
        Fail(why, "header cut short");
        return std::nullopt;
    }
    if (!in.U16(menu) || menu != 0 || !in.U16(windowClass) || windowClass != 0) {
        Fail(why, "menu or class given");
        return std::nullopt;
    }
    if (!in.Text(t.title) || !in.U16(t.fontPoints) || !in.Text(t.fontFace)) {
        Fail(why, "title or font not ended");
        return std::nullopt;
    }
    for (uint16_t i = 0; i < count; ++i) {
        TemplateItem item;
        if (!ReadItem(in, item, why)) return std::nullopt;
        t.items.push_back(std::move(item));
    }
    // Padding is skipped only before an item, so even zero bytes after the last one are refused.
    if (!in.AtEnd()) {
        Fail(why, "bytes after the last item");
        return std::nullopt;
    }
    return t;
}

}  // namespace dialog_description_test
