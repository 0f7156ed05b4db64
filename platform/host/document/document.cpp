/*
 * Turns pixel areas that a plug-in commits into one RGBA buffer and saves that as a PNG.
 * SizeDocument comes first: it sets the dimensions that AssembleArea checks areas against and
 * indexes by. AssembleArea may then run repeatedly, later areas overwriting earlier ones where
 * they overlap. WritePng encodes whatever the buffer holds at that moment.
 */
#include "platform/host/document/document.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace standin {

namespace {

// The limit counts RGBA bytes: 16384 x 16384 x 4 is exactly 1 << 30 and still passes.
constexpr int64_t kLargestDocumentBytes = int64_t{1} << 30;

bool Refuse(std::string* reason, std::string text) {
    *reason = std::move(text);
    return false;
}

void WriteToFile(void* context, void* data, int size) {
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(context));
}

}  // namespace

bool SizeDocument(Document& document, int32_t columns, int32_t rows) {
    // Reset before the check, so a refused size also drops the earlier pixels and WritePng then
    // has nothing to write.
    document = Document{};
    if (columns <= 0 || rows <= 0 || int64_t{columns} * rows * 4 > kLargestDocumentBytes) return false;
    document.columns = columns;
    document.rows = rows;
    // Zero in all four bytes is transparent black, which is what pixels outside every committed
    // area keep.
    document.rgba.assign(static_cast<std::size_t>(columns) * rows * 4, 0);
    return true;
}

bool AssembleArea(Document& document, const FormatRecord& record, const Area& area, std::string* reason) {
    if (record.pixelData == nullptr) return Refuse(reason, "commit with no pixelData");
    // Empty and inverted areas are refused too. All checks come before the copy, so a refused
    // commit leaves the document unchanged.
    if (area.top < 0 || area.left < 0 || area.top >= area.bottom || area.left >= area.right ||
        area.bottom > document.rows || area.right > document.columns) {
        return Refuse(reason, "commit of area " + std::to_string(area.top) + "," + std::to_string(area.left) + " to " +
                                  std::to_string(area.bottom) + "," + std::to_string(area.right) +
                                  " outside the " + std::to_string(document.columns) + " x " +
                                  std::to_string(document.rows) + " document");
    }
    // lastPlane is inclusive: planes 0 to 2 make three, 0 to 3 make four.
    const int32_t planes = record.lastPlane - record.firstPlane + 1;
    if (record.firstPlane != 0 || (planes != 3 && planes != 4)) {
        return Refuse(reason, "commit of planes " + std::to_string(record.firstPlane) + " to " +
                                  std::to_string(record.lastPlane) + " of an RGB document");
    }
    const int32_t columnWidth = record.columnStride;
    for (int32_t p = 0; p < planes; ++p) {
        const int32_t at = int32_t{record.planeOrder[p]} * record.planeStride;
        // A columnStride of zero or less fails here as well, since no offset can then lie inside
        // the pixel.
        if (at < 0 || at >= columnWidth) return Refuse(reason, "plane " + std::to_string(p) + " lies outside its pixel");
    }
    const int64_t rowWidth = int64_t{area.right - area.left} * columnWidth;
    // A single row never steps by rowStride, so its value matters only from two rows on.
    if (record.rowStride < rowWidth && area.bottom - area.top > 1) {
        return Refuse(reason, "rowStride " + std::to_string(record.rowStride) + " is shorter than a row of the area");
    }

    const auto* source = static_cast<const uint8_t*>(record.pixelData);
    for (int32_t row = area.top; row < area.bottom; ++row) {
        // pixelData starts at the area's top-left pixel, not the document's: with top 10, row 12
        // is read two strides in but written to document row 12.
        const uint8_t* pixel = source + int64_t{row - area.top} * record.rowStride;
        uint8_t* target = &document.rgba[(static_cast<std::size_t>(row) * document.columns + area.left) * 4];
        for (int32_t column = area.left; column < area.right; ++column, pixel += columnWidth, target += 4) {
            for (int32_t p = 0; p < planes; ++p) target[p] = pixel[record.planeOrder[p] * record.planeStride];
            if (planes == 3) target[3] = 255;
        }
    }
    return true;
}

bool WritePng(const Document& document, const std::wstring& path, std::string* reason) {
    if (document.rgba.empty()) return Refuse(reason, "the document has no pixels");
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return Refuse(reason, "cannot create the file");
    const int written = stbi_write_png_to_func(WriteToFile, file, document.columns, document.rows, 4,
                                               document.rgba.data(), document.columns * 4);
    const bool failed = written == 0 || std::ferror(file) != 0;
    // fclose stands first so the file is closed even after a failed write; it also reports errors
    // from flushing the last buffered bytes.
    if (std::fclose(file) != 0 || failed) return Refuse(reason, "cannot write the file");
    return true;
}

}  // namespace standin
