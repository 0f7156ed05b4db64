/*
 * Moves the plain values of scene records to and from descriptors by means of tables instead of
 * code per record. Each table row holds a key, a kind, and the offset and size of a member, which
 * the FIELD macro works out from the member itself. StoreFields and FetchFields walk a table from
 * first row to last and switch on the kind, reaching the member through its byte offset. Since
 * records arrive as untyped pointers, the caller must pair each record with the table built for
 * its type.
 */
#include "descriptor/descriptor_fields.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "scene/scene.h"

namespace {

// Left undefined on purpose: a member whose type has no specialization below stops the build
// instead of being sent as something else.
template <class T>
struct KindOf;
template <>
struct KindOf<int32_t> : std::integral_constant<FieldKind, FieldKind::Int32> {};
template <>
struct KindOf<double> : std::integral_constant<FieldKind, FieldKind::Double> {};
template <>
struct KindOf<uint8_t> : std::integral_constant<FieldKind, FieldKind::Flag> {};
// Matches a char array of any length. The length is not kept here; FIELD records it through
// sizeof.
template <std::size_t N>
struct KindOf<char[N]> : std::integral_constant<FieldKind, FieldKind::Text> {};

// The kind follows from the member's declared type, so a table cannot send
// a field as the wrong type.
#define FIELD(Record, key, member)                                                      \
    FieldBinding {                                                                      \
        key, KindOf<std::remove_cvref_t<decltype(std::declval<Record&>().member)>>::value, offsetof(Record, member), \
            sizeof(std::declval<Record&>().member)                                      \
    }

// A nested member such as globalAmbient.green gets its offset from the start of Scene, so one
// table can reach into inner structures while the caller passes only the scene.
constexpr FieldBinding kScene[] = {
    FIELD(Scene, "GamR"_fcc, globalAmbient.red),   FIELD(Scene, "GamG"_fcc, globalAmbient.green),
    FIELD(Scene, "GamB"_fcc, globalAmbient.blue),  FIELD(Scene, "Gunt"_fcc, globalUnit),
    FIELD(Scene, "Gast"_fcc, globalStart),         FIELD(Scene, "Gfrm"_fcc, globalFrames),
    FIELD(Scene, "Gfps"_fcc, globalFps),           FIELD(Scene, "GRNm"_fcc, globalName),
};

// An indexed member such as attenuation[1] has a reference type under decltype, which is why FIELD
// strips references before it asks KindOf.
constexpr FieldBinding kLight[] = {
    FIELD(Light, "Nm  "_fcc, name),
    FIELD(Light, "X   "_fcc, position.x),     FIELD(Light, "Y   "_fcc, position.y),
    FIELD(Light, "Z   "_fcc, position.z),     FIELD(Light, "tarx"_fcc, target.x),
    FIELD(Light, "tary"_fcc, target.y),       FIELD(Light, "tarz"_fcc, target.z),
    FIELD(Light, "Rd  "_fcc, color.red),      FIELD(Light, "Grn "_fcc, color.green),
    FIELD(Light, "Bl  "_fcc, color.blue),     FIELD(Light, "hots"_fcc, hotspot),
    FIELD(Light, "FlOf"_fcc, falloff),        FIELD(Light, "shdw"_fcc, castsShadows),
    FIELD(Light, "attn"_fcc, attenuate),      FIELD(Light, "attt"_fcc, attenuationType),
    FIELD(Light, "atta"_fcc, attenuation[0]), FIELD(Light, "attb"_fcc, attenuation[1]),
    FIELD(Light, "attc"_fcc, attenuation[2]), FIELD(Light, "orad"_fcc, outerRadius),
    FIELD(Light, "irad"_fcc, innerRadius),    FIELD(Light, "mult"_fcc, multiplier),
    FIELD(Light, "Type"_fcc, lightType),
};

// Short keys are filled up with spaces to four characters, and the spaces are part of the key: 'X
// ' has three of them.
constexpr FieldBinding kCamera[] = {
    FIELD(Camera, "Nm  "_fcc, name),
    FIELD(Camera, "X   "_fcc, position.x), FIELD(Camera, "Y   "_fcc, position.y),
    FIELD(Camera, "Z   "_fcc, position.z), FIELD(Camera, "tarx"_fcc, target.x),
    FIELD(Camera, "tary"_fcc, target.y),   FIELD(Camera, "tarz"_fcc, target.z),
    FIELD(Camera, "bank"_fcc, bank),       FIELD(Camera, "Lns "_fcc, lens),
    FIELD(Camera, "orth"_fcc, orthographic), FIELD(Camera, "aspr"_fcc, aspectRatio),
    FIELD(Camera, "zmfc"_fcc, zoomFactor),
};

// A table is sent in one unbroken run, so keys that go before and after a mesh's other data need
// two tables.
constexpr FieldBinding kMeshName[] = {FIELD(Mesh, "Nm  "_fcc, name)};

// Keys have meaning only together with their table: 'flag' is meshFlags here, but mapFlags in kMap
// and trackFlags in kTrack. 'hsmt' carries noNormals as it stands, without inverting it.
constexpr FieldBinding kMeshTail[] = {
    FIELD(Mesh, "flag"_fcc, meshFlags),   FIELD(Mesh, "hidn"_fcc, hidden),
    FIELD(Mesh, "shdw"_fcc, castsShadows), FIELD(Mesh, "hmat"_fcc, hasMaterial),
    FIELD(Mesh, "hsmt"_fcc, noNormals),
};

constexpr FieldBinding kMaterial[] = {
    FIELD(Material, "Nm  "_fcc, name),
    FIELD(Material, "ared"_fcc, ambient.red),   FIELD(Material, "agrn"_fcc, ambient.green),
    FIELD(Material, "ablu"_fcc, ambient.blue),  FIELD(Material, "dred"_fcc, diffuse.red),
    FIELD(Material, "dgrn"_fcc, diffuse.green), FIELD(Material, "dblu"_fcc, diffuse.blue),
    FIELD(Material, "sred"_fcc, specular.red),  FIELD(Material, "sgrn"_fcc, specular.green),
    FIELD(Material, "sblu"_fcc, specular.blue), FIELD(Material, "ered"_fcc, emissive.red),
    FIELD(Material, "egrn"_fcc, emissive.green), FIELD(Material, "eblu"_fcc, emissive.blue),
    FIELD(Material, "shin"_fcc, shininess),     FIELD(Material, "shi2"_fcc, shininess2),
    FIELD(Material, "Trns"_fcc, transparency),  FIELD(Material, "refl"_fcc, reflection),
    FIELD(Material, "self"_fcc, selfIllum),     FIELD(Material, "shad"_fcc, shading),
    FIELD(Material, "twos"_fcc, twoSided),      FIELD(Material, "wire"_fcc, wireframe),
    FIELD(Material, "decl"_fcc, decal),         FIELD(Material, "wfsz"_fcc, wireSize),
};

constexpr FieldBinding kMap[] = {
    FIELD(TextureMap, "Nm  "_fcc, fileName), FIELD(TextureMap, "srgh"_fcc, strength),
    FIELD(TextureMap, "uscl"_fcc, uScale),   FIELD(TextureMap, "vscl"_fcc, vScale),
    FIELD(TextureMap, "uoff"_fcc, uOffset),  FIELD(TextureMap, "voff"_fcc, vOffset),
    FIELD(TextureMap, "Angl"_fcc, angle),    FIELD(TextureMap, "flag"_fcc, mapFlags),
    FIELD(TextureMap, "msty"_fcc, mapStyle),
};

// 'flgT' goes twice, before and after 'tYpE', as receivers of the tree expect.
constexpr FieldBinding kNode[] = {
    FIELD(AnimNode, "Nm  "_fcc, name),   FIELD(AnimNode, "InsN"_fcc, instanceName),
    FIELD(AnimNode, "flgO"_fcc, flagsO), FIELD(AnimNode, "flgT"_fcc, flagsT),
    FIELD(AnimNode, "NoID"_fcc, nodeId), FIELD(AnimNode, "PrID"_fcc, parentId),
    FIELD(AnimNode, "tYpE"_fcc, nodeType), FIELD(AnimNode, "flgT"_fcc, flagsT),
};

// Separate from kNode because StoreNode puts the pivot list and the matrix between the two groups.
constexpr FieldBinding kNodeFlags[] = {
    FIELD(AnimNode, "PvPr"_fcc, pivotFlag),
    FIELD(AnimNode, "LcMt"_fcc, localFlag),
    FIELD(AnimNode, "RgBl"_fcc, bodyFlag),
};

// Offsets count from a Vec3, so the record passed along with this table is &node.pivot and not the
// node.
constexpr FieldBinding kPivot[] = {
    FIELD(Vec3, "PvtX"_fcc, x),
    FIELD(Vec3, "PvtY"_fcc, y),
    FIELD(Vec3, "PvtZ"_fcc, z),
};

// The 'KeyS' count must be fetched before the keys, as ReadTrackDescriptor sizes the key array by
// it. The keys themselves travel in the 'KAFL' list.
constexpr FieldBinding kTrack[] = {
    FIELD(AnimTrack, "FlNn"_fcc, name),
    FIELD(AnimTrack, "flag"_fcc, trackFlags),
    FIELD(AnimTrack, "KeyS"_fcc, keyCount),
};

// 'KAuq' comes back as the byte that was sent, not as 0 or 1.
constexpr FieldBinding kKey[] = {
    FIELD(AnimKey, "KAfn"_fcc, frame),      FIELD(AnimKey, "KAff"_fcc, keyFlags),
    FIELD(AnimKey, "KAft"_fcc, tension),    FIELD(AnimKey, "KAfc"_fcc, continuity),
    FIELD(AnimKey, "KAfb"_fcc, bias),       FIELD(AnimKey, "KAet"_fcc, easeTo),
    FIELD(AnimKey, "KAef"_fcc, easeFrom),   FIELD(AnimKey, "KAro"_fcc, rotation),
    FIELD(AnimKey, "KAvl"_fcc, value),      FIELD(AnimKey, "KAvx"_fcc, vector.x),
    FIELD(AnimKey, "KAvy"_fcc, vector.y),   FIELD(AnimKey, "KAvz"_fcc, vector.z),
    {"KAuq"_fcc, FieldKind::RawFlag, offsetof(AnimKey, useQuaternion), sizeof(uint8_t)},
    FIELD(AnimKey, "KAqw"_fcc, quaternion[0]), FIELD(AnimKey, "KAqx"_fcc, quaternion[1]),
    FIELD(AnimKey, "KAqy"_fcc, quaternion[2]), FIELD(AnimKey, "KAqz"_fcc, quaternion[3]),
};

#undef FIELD

// Texts of the model fill their field unless they end early; a text that
// fills it without a terminator is sent cut at the field's end.
void StoreText(const DescriptorServices& services, DescriptorRef descriptor, FourCC key, const char* field,
               std::size_t size) {
    // The search stops at the field's size, so it never reads into the next member. With a
    // terminator inside the field, the field can be passed on directly.
    if (std::memchr(field, '\0', size) != nullptr) {
        services.descriptors.setText(descriptor, key, field);
        return;
    }
    // The extra byte holds the added terminator: a full 4-byte field "abcd" is copied to bytes 0
    // to 3 and ended at byte 4. The buffer sets a limit for the tables: no text member may be
    // larger than kMapFileNameSize.
    char bounded[kMapFileNameSize + 1];
    std::memcpy(bounded, field, size);
    bounded[size] = '\0';
    services.descriptors.setText(descriptor, key, bounded);
}

// Copies the bytes out instead of casting the address to T*, so neither alignment nor aliasing
// rules matter. T must be the type that the row's kind stands for, since its size decides how many
// bytes are read.
template <class T>
T ValueAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// The counterpart of ValueAt for writing; it overwrites sizeof(T) bytes at the offset and nothing
// beside them.
template <class T>
void PutAt(void* record, std::size_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

}  // namespace

// These spans make the arrays above usable from other sources. A const object would be local to
// this source by default; the extern declarations in the header give them external linkage. They
// view arrays of static lifetime, so passing a FieldTable by value copies no rows.
const FieldTable kSceneFields{kScene};
const FieldTable kLightFields{kLight};
const FieldTable kCameraFields{kCamera};
const FieldTable kMeshNameFields{kMeshName};
const FieldTable kMeshTailFields{kMeshTail};
const FieldTable kMaterialFields{kMaterial};
const FieldTable kMapFields{kMap};
const FieldTable kNodeFields{kNode};
const FieldTable kNodeFlagFields{kNodeFlags};
const FieldTable kPivotFields{kPivot};
const FieldTable kTrackFields{kTrack};
const FieldTable kKeyFields{kKey};

void StoreFields(const DescriptorServices& services, DescriptorRef descriptor, const void* record, FieldTable table) {
    const DescriptorService& d = services.descriptors;
    for (const FieldBinding& field : table) {
        // There is no default case, so a kind without a case would be passed over silently. A new
        // FieldKind needs one both here and in FetchFields.
        switch (field.kind) {
            case FieldKind::Int32:
                d.setInt32(descriptor, field.key, ValueAt<int32_t>(record, field.offset));
                break;
            case FieldKind::Double:
                d.setDouble(descriptor, field.key, ValueAt<double>(record, field.offset));
                break;
            case FieldKind::Text:
                StoreText(services, descriptor, field.key, static_cast<const char*>(record) + field.offset,
                          field.size);
                break;
            // Both flag kinds send the byte unchanged; they differ only when fetched.
            case FieldKind::Flag:
            case FieldKind::RawFlag:
                d.setFlag(descriptor, field.key, ValueAt<uint8_t>(record, field.offset));
                break;
        }
    }
}

void FetchFields(const DescriptorServices& services, DescriptorRef descriptor, void* record, FieldTable table) {
    const DescriptorService& d = services.descriptors;
    for (const FieldBinding& field : table) {
        switch (field.kind) {
            case FieldKind::Int32: {
                // The getter starts from the field's present value, so when it writes nothing for
                // an absent key, the same value is put back. The double and flag cases work the
                // same way.
                auto value = ValueAt<int32_t>(record, field.offset);
                d.getInt32(descriptor, field.key, &value);
                PutAt(record, field.offset, value);
                break;
            }
            case FieldKind::Double: {
                auto value = ValueAt<double>(record, field.offset);
                d.getDouble(descriptor, field.key, &value);
                PutAt(record, field.offset, value);
                break;
            }
            case FieldKind::Text:
                // The text goes straight into the record, with the field's full size, terminator
                // included, given as the limit.
                d.getText(descriptor, field.key, static_cast<char*>(record) + field.offset,
                          static_cast<int32_t>(field.size));
                break;
            case FieldKind::Flag:
            case FieldKind::RawFlag: {
                auto value = ValueAt<uint8_t>(record, field.offset);
                d.getFlag(descriptor, field.key, &value);
                // A fetched 4 becomes 1 for a Flag but stays 4 for a RawFlag, as 'KAuq' needs.
                if (field.kind == FieldKind::Flag) value = value != 0 ? 1 : 0;
                PutAt(record, field.offset, value);
                break;
            }
        }
    }
}
