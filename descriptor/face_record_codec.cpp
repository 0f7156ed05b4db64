/*
 * Copies faces to and from packed records one 32-bit word at a time. FaceWord is the single layout
 * that both directions share, so moving an entry changes the bytes written and the bytes read
 * alike. Encoding fills all nine words, while decoding takes five and skips the four address
 * words. A count of zero or less does nothing, and neither direction checks the room behind its
 * pointers.
 */
#include "descriptor/face_record_codec.h"

#include <bit>
#include <cstddef>
#include <cstring>

// Words are copied whole: the record is little-endian, as the builds are.
static_assert(std::endian::native == std::endian::little);

namespace {

// Word positions in the 32-bit record.
enum FaceWord : std::size_t {
    kCornerCount = 0,
    kVertexIndices = 1,
    kFaceKind = 2,
    kFaceMode = 3,
    kMaterialIndex = 4,
    kNormalIndices = 5,
    kExtraIndices = 6,
    kUvIndices = 7,
    kReserved = 8,
};

// Tested only where the record doubles as the Face: kNormalIndices is 5, so normalIndices must
// then lie at byte 20.
static_assert(!kRecordsAreFaces ||
              (offsetof(Face, cornerCount) == kCornerCount * 4 && offsetof(Face, vertexIndices) == kVertexIndices * 4 &&
               offsetof(Face, faceKind) == kFaceKind * 4 && offsetof(Face, faceMode) == kFaceMode * 4 &&
               offsetof(Face, materialIndex) == kMaterialIndex * 4 &&
               offsetof(Face, normalIndices) == kNormalIndices * 4 &&
               offsetof(Face, extraIndices) == kExtraIndices * 4 && offsetof(Face, uvIndices) == kUvIndices * 4 &&
               offsetof(Face, reserved) == kReserved * 4));

// memcpy, since a byte buffer promises no alignment for a 32-bit store.
void PutWord(unsigned char* record, FaceWord word, uint32_t value) { std::memcpy(record + word * 4, &value, 4); }

uint32_t WordAt(const unsigned char* record, FaceWord word) {
    uint32_t value = 0;
    std::memcpy(&value, record + word * 4, 4);
    return value;
}

uint32_t AddressWord(const int32_t* array) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array)); }

}  // namespace

void EncodeFaceRecords(const Face* faces, int32_t count, unsigned char* out) {
    for (int32_t i = 0; i < count; ++i, out += kFaceRecordSize) {
        const Face& face = faces[i];
        PutWord(out, kCornerCount, static_cast<uint32_t>(face.cornerCount));
        PutWord(out, kVertexIndices, AddressWord(face.vertexIndices));
        PutWord(out, kFaceKind, static_cast<uint32_t>(face.faceKind));
        PutWord(out, kFaceMode, static_cast<uint32_t>(face.faceMode));
        PutWord(out, kMaterialIndex, static_cast<uint32_t>(face.materialIndex));
        PutWord(out, kNormalIndices, AddressWord(face.normalIndices));
        PutWord(out, kExtraIndices, AddressWord(face.extraIndices));
        PutWord(out, kUvIndices, AddressWord(face.uvIndices));
        PutWord(out, kReserved, face.reserved);
    }
}

void DecodeFaceRecords(const unsigned char* in, int32_t count, Face* faces) {
    // Ascending order is what lets the records share the faces' storage. With 56-byte faces, two
    // records fill bytes 40 to 111 of 112: face 0 ends at 56, before record 1 at 76, whereas
    // writing face 1 first would destroy record 0.
    for (int32_t i = 0; i < count; ++i, in += kFaceRecordSize) {
        // The record is read whole before the face is written: the face
        // may lie over it.
        unsigned char record[kFaceRecordSize];
        std::memcpy(record, in, kFaceRecordSize);
        Face& face = faces[i];
        face = Face{};
        face.cornerCount = static_cast<int32_t>(WordAt(record, kCornerCount));
        face.faceKind = static_cast<int32_t>(WordAt(record, kFaceKind));
        face.faceMode = static_cast<int32_t>(WordAt(record, kFaceMode));
        face.materialIndex = static_cast<int32_t>(WordAt(record, kMaterialIndex));
        face.reserved = WordAt(record, kReserved);
    }
}
