#include "reader/obj_in_place.h"

#include <cstddef>

#include "reader/face_corners.h"
#include "reader/number_scan.h"

namespace {

// Most corners of a face read in place; a face with more is read by the
// general rules.
constexpr int kInPlaceCorners = 16;

// The first CR or LF from p on, in [p, end), or null. What comes after a
// statement's fields is ignored, so zero bytes in it are passed over.
const char* LineEndFrom(const char* p, const char* end) {
    while (p != end && !IsLineEnd(*p)) ++p;
    return p == end ? nullptr : p;
}

// Passes the line whose fields end at `rest`, when a CR or LF ends it
// within the block and the reader's limit; false leaves it to the general
// reading.
bool PassWholeLine(LineReader& reader, const char* rest) {
    const char* const begin = reader.UnreadBegin();
    const char* stop = LineEndFrom(rest, reader.UnreadEnd());
    if (stop == nullptr || static_cast<std::size_t>(stop - begin) >= reader.LineLimit()) return false;
    reader.PassLine(static_cast<std::size_t>(stop - begin) + 1);
    return true;
}

// "v", "vt" and "vn" lines of plain decimals; `p` is past the keyword.
InPlace ReadVertexDataInPlace(OBJParse& parse, LineReader& reader, const char* p, VertexData kind) {
    double c[3] = {0.0, 0.0, 0.0};
    const char* rest = ReadNumbersAt(p, c, NumbersOf(kind));
    if (rest == nullptr || !PassWholeLine(reader, rest)) return InPlace::general;
    return AddVertexData(parse, kind, c) ? InPlace::read : InPlace::failed;
}

// "f" lines whose corners all have the common forms; `p` is past the keyword.
InPlace ReadFaceInPlace(OBJParse& parse, LineReader& reader, const char* p) {
    while (IsBlank(*p)) ++p;
    CornerFields corners[kInPlaceCorners];
    const int count = ReadCommonCornersAt(p, corners, kInPlaceCorners);
    if (count < 0 || !PassWholeLine(reader, p)) return InPlace::general;
    int32_t vertex[kInPlaceCorners];
    int32_t uv[kInPlaceCorners];
    int32_t normal[kInPlaceCorners];
    for (int i = 0; i < count; ++i) {
        StoredCorner stored;
        if (!StoreCorner(parse, corners[i], i, stored)) return InPlace::failed;
        vertex[i] = stored.vertex;
        uv[i] = stored.uv;
        normal[i] = stored.normal;
    }
    return AddFace(parse, vertex, uv, normal, count) ? InPlace::read : InPlace::failed;
}

}  // namespace

InPlace ReadLineInPlace(OBJParse& parse, LineReader& reader) {
    const char* const p = reader.UnreadBegin();
    if (IsLineEnd(p[0])) {
        reader.PassLine(1);
        return InPlace::read;
    }
    if (p[0] == 'f' && IsBlank(p[1])) return ReadFaceInPlace(parse, reader, p + 1);
    if (p[0] != 'v') return InPlace::general;
    if (IsBlank(p[1])) return ReadVertexDataInPlace(parse, reader, p + 1, VertexData::position);
    if ((p[1] == 't' || p[1] == 'n') && IsBlank(p[2])) {
        return ReadVertexDataInPlace(parse, reader, p + 2, p[1] == 't' ? VertexData::uv : VertexData::normal);
    }
    return InPlace::general;
}
