// The document that an open builds: 8-bit RGBA pixels, assembled from the
// areas the plug-in commits, and written as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/format_record.h"

namespace standin {

struct Document {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<uint8_t> rgba;  // rows × columns × 4, top row first
};

// Area as top, left, bottom, right; bottom and right exclusive.
struct Area {
    int32_t top, left, bottom, right;
};

// Makes `document` a cleared columns × rows document; false, leaving it
// empty, when the size is not positive or too large for the host.
bool SizeDocument(Document& document, int32_t columns, int32_t rows);

// Copies the area's pixels from the record's pixelData into the document,
// each plane from the byte that the record's plane order names; a document
// of three planes gets opaque alpha. Answers false with a one-line reason
// when the area or the record's pixel layout does not fit the document.
bool AssembleArea(Document& document, const FormatRecord& record, const Area& area, std::string* reason);

// False with a one-line reason when the file cannot be written.
bool WritePng(const Document& document, const std::wstring& path, std::string* reason);

}  // namespace standin
