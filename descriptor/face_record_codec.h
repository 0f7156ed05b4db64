// The 36-byte face record that 'facl' carries: the 32-bit runtime's Face as
// it lies in memory, little-endian. Faces are encoded and decoded field by
// field, so a build with wider pointers sends and takes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene/scene.h"

inline constexpr std::size_t kFaceRecordSize = 36;

// In the 32-bit build the record is the Face as it lies in memory: records
// received where the faces lie are the faces already, but for the words
// that hold the sender's addresses, which the reader replaces with the
// faces' own lists (or null) as it gives them their lists.
inline constexpr bool kRecordsAreFaces = sizeof(Face) == kFaceRecordSize;

// Writes `count` records to `out` (count × 36 bytes). The words that hold
// the per-corner arrays' addresses carry the sender's own addresses, cut to
// 32 bits; they mean nothing to a receiver.
void EncodeFaceRecords(const Face* faces, int32_t count, unsigned char* out);

// Fills `count` faces from `count` × 36 bytes: the corner count, kind, mode,
// material index and reserved word as received; the per-corner arrays are
// left null, since the received addresses are not ours. The records may lie
// in the faces' own storage, as its last count × 36 bytes: face i is
// written after record i is read, and ends before record i + 1 begins.
void DecodeFaceRecords(const unsigned char* in, int32_t count, Face* faces);
