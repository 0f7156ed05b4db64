// The name rules of files/ on any input, each against what does not share
// their code. The first byte picks the rule:
// - an 8-bit name as UTF-16: what the C library's iconv makes of it as
//   UTF-8 when it takes it as such, else its bytes one unit each; the
//   text appended after what the buffer held, ended, and refused whole
//   when it does not fit; and back as UTF-8, the name's own bytes again;
// - any UTF-16 units as UTF-8: what iconv makes of them, refused where it
//   refuses (a surrogate without its pair);
// - device names: every name the rule lists, in any case, folder and
//   extension and with blanks before it, is refused, and the same names
//   with one more character are not; and of any path, the case of its
//   letters and a folder put before a relative one change nothing.
// Every text lies in an allocation of its own length, so that a read past
// it is caught.
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/device_names.h"
#include "files/text_conversion.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "name rule fault: %s\n", what);
    std::abort();
}

// The bytes converted by iconv, or false when it refuses any of them.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) Fail("iconv has no such conversion");
    char* inAt = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    out.assign(in.size() * 4, '\0');
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const bool converted = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    out.resize(out.size() - outLeft);
    iconv_close(cd);
    return converted;
}

std::u16string FromLittleEndian(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return units;
}

void CheckAppendedName(FuzzedDataProvider& in) {
    const std::u16string held = in.ConsumeBool() ? u"C:\\models\\" : u"";
    const std::size_t capacity = in.ConsumeIntegralInRange<std::size_t>(0, 80);
    const std::vector<char> name = in.ConsumeRemainingBytes<char>();
    const std::string bytes(name.begin(), name.end());

    std::string utf16;
    std::u16string expected;
    const bool utf8 = Convert("UTF-16LE", "UTF-8", bytes, utf16);
    if (utf8)
        expected = FromLittleEndian(utf16);
    else
        for (const char b : bytes) expected += static_cast<char16_t>(static_cast<unsigned char>(b));

    std::vector<char16_t> out(capacity + held.size(), u'#');
    std::copy(held.begin(), held.end(), out.begin());
    std::size_t used = held.size();
    const bool fits = held.size() + expected.size() + 1 <= out.size();
    if (AppendName(name.data(), name.size(), out.data(), out.size(), used) != fits) Fail("a name refused or taken");
    if (!std::equal(held.begin(), held.end(), out.begin())) Fail("the text held before the name changed");
    if (!fits) {
        if (used != held.size()) Fail("a refused name moved the end");
        return;
    }
    if (used != held.size() + expected.size()) Fail("the end is not after the name");
    if (!std::equal(expected.begin(), expected.end(), out.begin() + held.size())) Fail("the name's units");
    if (out[used] != u'\0') Fail("the name is not ended");

    // Back to UTF-8: the name itself when it was UTF-8, else its bytes as
    // the characters they were read as.
    std::string back, again;
    if (!Utf8Path(out.data() + held.size(), expected.size(), back)) Fail("a name read as UTF-16 has no UTF-8 form");
    if (!utf8 && !Convert("UTF-8", "ISO-8859-1", bytes, again)) Fail("iconv refuses Latin-1");
    if (back != (utf8 ? bytes : again)) Fail("the UTF-8 form is not the name's");
}

void CheckUtf8Path(FuzzedDataProvider& in) {
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    std::string expected;
    const bool paired = Convert("UTF-8", "UTF-16LE", bytes.substr(0, bytes.size() / 2 * 2), expected);
    const std::u16string units = FromLittleEndian(bytes);
    const std::vector<char16_t> path(units.begin(), units.end());
    std::string out;
    if (Utf8Path(path.data(), path.size(), out) != paired) Fail("units refused or taken as UTF-8");
    if (paired && out != expected) Fail("the UTF-8 form of the units");
}

bool NamesDeviceExactly(const std::u16string& path) {
    const std::vector<char16_t> copy(path.begin(), path.end());
    return NamesDevice(copy.data(), copy.size());
}

std::u16string Units(FuzzedDataProvider& in, std::size_t most) {
    std::u16string units;
    for (std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, most); n > 0 && in.remaining_bytes() > 0; --n)
        units += in.ConsumeBool() ? static_cast<char16_t>(in.ConsumeIntegralInRange<int>(0x20, 0x7E))
                                  : in.ConsumeIntegral<char16_t>();
    return units;
}

// A folder that names no namespace: empty, a drive's or a relative one,
// with parts of any units but separators, none of them empty (empty parts
// at the start made "\\/?/", a namespace).
std::u16string Folder(FuzzedDataProvider& in) {
    static const char16_t* const kStarts[] = {u"", u"C:\\", u"C:", u"models/", u".\\", u"..\\maps/"};
    std::u16string folder = in.PickValueInArray(kStarts);
    for (int parts = in.ConsumeIntegralInRange<int>(0, 3); parts > 0; --parts) {
        std::u16string part;
        for (const char16_t c : Units(in, 6))
            if (c != u'\\' && c != u'/') part += c;
        folder += (part.empty() ? u"d" : part) + (in.ConsumeBool() ? u"\\" : u"/");
    }
    return folder;
}

void CheckDeviceNames(FuzzedDataProvider& in) {
    static const char16_t* const kDevices[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"CONIN$", u"CONOUT$", u"COM1",
                                               u"COM5", u"COM9", u"LPT1", u"LPT4", u"LPT9"};
    static const char16_t* const kEnds[] = {u"", u".png", u".tar.gz", u".", u":stream", u" ", u"  .mtl"};
    std::u16string device = in.PickValueInArray(kDevices);
    for (char16_t& c : device)
        if (c >= u'A' && c <= u'Z' && in.ConsumeBool()) c = static_cast<char16_t>(c - u'A' + u'a');
    const std::u16string folder = Folder(in), end = in.PickValueInArray(kEnds);
    if (!NamesDeviceExactly(folder + device + end)) Fail("a device name is not refused");
    // One more letter or digit, or a name the list does not hold, is a
    // file's name.
    static const char16_t kMore[] = u"0X1s9";
    static const char16_t* const kFiles[] = {u"COM0", u"LPT0", u"COM", u"LPT", u"CONIN", u"CONOUT", u"NU", u"COMX"};
    const std::u16string file = in.ConsumeBool() ? device + kMore[in.ConsumeIntegralInRange<std::size_t>(0, 4)]
                                                 : std::u16string(in.PickValueInArray(kFiles));
    if (NamesDeviceExactly(folder + file + end)) Fail("a file's name is refused as a device");

    const std::u16string path = Units(in, 40);
    const bool device_ = NamesDeviceExactly(path);
    std::u16string flipped = path;
    for (char16_t& c : flipped)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) c = static_cast<char16_t>(c ^ 0x20);
    if (NamesDeviceExactly(flipped) != device_) Fail("the case of a name's letters counts");
    const bool relative = !path.empty() && path[0] != u'\\' && path[0] != u'/' && (path.size() < 2 || path[1] != u':');
    if (relative && NamesDeviceExactly(u"C:\\models\\" + path) != device_) Fail("the folder before a name counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0: CheckAppendedName(in); break;
        case 1: CheckUtf8Path(in); break;
        default: CheckDeviceNames(in); break;
    }
    return 0;
}
