// The records' scalar keys as field tables, which the descriptor writer and
// reader share so that both directions store and fetch the same keys in the
// same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "descriptor/descriptor_service_pair.h"
#include "protocol/descriptor_services.h"

enum class FieldKind : uint8_t {
    Int32,
    Double,
    Text,     // a zero-terminated text in a field of `size` bytes
    Flag,     // a byte flag, read back as 0 or 1
    RawFlag,  // a byte flag, read back as fetched
};

// One scalar key of a record: where its value lies in the record.
struct FieldBinding {
    FourCC key;
    FieldKind kind;
    std::size_t offset;
    std::size_t size;
};

using FieldTable = std::span<const FieldBinding>;

extern const FieldTable kSceneFields;       // 'GamR' to 'GRNm'
extern const FieldTable kLightFields;       // every key of a light
extern const FieldTable kCameraFields;      // every key of a camera
extern const FieldTable kMeshNameFields;    // 'Nm  ', before the data blocks
extern const FieldTable kMeshTailFields;    // 'flag' to 'hsmt', after 'Mtrx'
extern const FieldTable kMaterialFields;    // 'Nm  ' to 'wfsz', before 'mapl'
extern const FieldTable kMapFields;         // 'Nm  ' to 'msty', after 'Type'
extern const FieldTable kNodeFields;        // 'Nm  ' to the second 'flgT'
extern const FieldTable kNodeFlagFields;    // 'PvPr', 'LcMt', 'RgBl', after 'Mtrx'
extern const FieldTable kPivotFields;       // 'PvtX', 'PvtY', 'PvtZ' of the pivot object
extern const FieldTable kTrackFields;       // 'FlNn', 'flag', 'KeyS'
extern const FieldTable kKeyFields;         // every key of an animation key

// Stores the table's keys from `record` into `descriptor`, in table order.
void StoreFields(const DescriptorServices& services, DescriptorRef descriptor, const void* record, FieldTable table);
// Fetches the table's keys from `descriptor` into `record`; an absent key
// leaves its field as it was.
void FetchFields(const DescriptorServices& services, DescriptorRef descriptor, void* record, FieldTable table);
