#include "tests/entry/pe_tables.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr int kExportDirectory = 0;
constexpr int kImportDirectory = 1;
constexpr uint32_t kOrdinalFlag = 0x80000000u;

// The file's bytes, read at file offsets or at addresses relative to the
// image (RVAs) through the section table; any read past what the file holds
// throws.
class Image {
public:
    explicit Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
        const uint32_t pe = U32(0x3C);
        if (U32(pe) != 0x00004550) throw std::runtime_error("no PE signature");
        const uint32_t coff = pe + 4;
        const uint16_t sectionCount = U16(coff + 2);
        const uint16_t optionalSize = U16(coff + 16);
        optional_ = coff + 20;
        if (U16(optional_) != kPe32Magic) throw std::runtime_error("not a 32-bit image");
        for (uint32_t i = 0, at = optional_ + optionalSize; i < sectionCount; ++i, at += 40) {
            sections_.push_back({U32(at + 12), std::max(U32(at + 8), U32(at + 16)), U32(at + 20)});
        }
    }

    // RVA and size of a data directory; an RVA of 0 when the image has none.
    uint32_t DirectoryAddress(int index) const { return U32(optional_ + 96 + 8 * index); }

    uint16_t U16At(uint32_t rva) const { return U16(Offset(rva, 2)); }
    uint32_t U32At(uint32_t rva) const { return U32(Offset(rva, 4)); }
    std::string TextAt(uint32_t rva) const {
        std::string text;
        for (uint32_t at = Offset(rva, 1); Byte(at) != 0; ++at) text += static_cast<char>(Byte(at));
        return text;
    }

private:
    struct Section {
        uint32_t address, size, fileOffset;
    };

    uint8_t Byte(uint32_t at) const {
        if (at >= bytes_.size()) throw std::runtime_error("a table runs past the end of the file");
        return bytes_[at];
    }
    uint16_t U16(uint32_t at) const { return uint16_t(Byte(at) | Byte(at + 1) << 8); }
    uint32_t U32(uint32_t at) const { return U16(at) | uint32_t(U16(at + 2)) << 16; }
    uint32_t Offset(uint32_t rva, uint32_t width) const {
        for (const Section& s : sections_) {
            if (rva >= s.address && rva - s.address + width <= s.size) return s.fileOffset + (rva - s.address);
        }
        throw std::runtime_error("address " + std::to_string(rva) + " lies in no section");
    }

    std::vector<uint8_t> bytes_;
    uint32_t optional_ = 0;
    std::vector<Section> sections_;
};

void ReadExports(const Image& image, PeTables& tables) {
    const uint32_t directory = image.DirectoryAddress(kExportDirectory);
    if (directory == 0) return;
    const uint32_t functionCount = image.U32At(directory + 20);
    const uint32_t nameCount = image.U32At(directory + 24);
    const uint32_t functions = image.U32At(directory + 28);
    const uint32_t names = image.U32At(directory + 32);
    const uint32_t ordinals = image.U32At(directory + 36);
    std::vector<bool> named(functionCount, false);
    for (uint32_t i = 0; i < nameCount; ++i) {
        tables.exports.insert(image.TextAt(image.U32At(names + 4 * i)));
        const uint16_t index = image.U16At(ordinals + 2 * i);
        if (index < functionCount) named[index] = true;
    }
    for (uint32_t i = 0; i < functionCount; ++i) {
        if (!named[i] && image.U32At(functions + 4 * i) != 0) ++tables.unnamedExports;
    }
}

void ReadImports(const Image& image, PeTables& tables) {
    const uint32_t directory = image.DirectoryAddress(kImportDirectory);
    if (directory == 0) return;
    for (uint32_t entry = directory;; entry += 20) {
        const uint32_t lookup = image.U32At(entry);
        const uint32_t name = image.U32At(entry + 12);
        const uint32_t thunks = image.U32At(entry + 16);
        if (name == 0 && thunks == 0) return;
        std::set<std::string>& imported = tables.imports[image.TextAt(name)];
        for (uint32_t at = lookup != 0 ? lookup : thunks;; at += 4) {
            const uint32_t thunk = image.U32At(at);
            if (thunk == 0) break;
            imported.insert((thunk & kOrdinalFlag) != 0 ? "#" + std::to_string(thunk & 0xFFFF)
                                                        : image.TextAt(thunk + 2));  // after the hint
        }
    }
}

}  // namespace

bool ReadPeTables(const std::filesystem::path& file, PeTables& tables, std::string& reason) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = "cannot open " + file.string();
        return false;
    }
    try {
        const Image image(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        ReadExports(image, tables);
        ReadImports(image, tables);
        return true;
    } catch (const std::exception& e) {
        reason = file.string() + ": " + e.what();
        return false;
    }
}
