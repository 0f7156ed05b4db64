// Which field of the scene each key of the tree carries, from tables written
// out here on their own rather than taken from the writer's. The writer and
// the reader share one field table, so a round trip cancels a slip in it
// (two keys trading fields); only values that differ from field to field,
// looked up key by key, show it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "scene/scene_lists.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

// Each alias is a plain function pointer that takes a record and answers a reference to one of its
// fields. Filler writes through it and ExpectCarried reads through it, so one table entry serves
// both directions and the two cannot disagree about the field.
template <class R>
using DoubleAt = double& (*)(R&);
// The reference is not const and must match the member's type exactly, so an entry placed under
// the wrong value type, such as a double member among the ints, does not compile.
template <class R>
using IntAt = int32_t& (*)(R&);
// Flags are single bytes in the records and have a getter of their own, which is why they are kept
// apart from the 32-bit numbers.
template <class R>
using FlagAt = uint8_t& (*)(R&);
// Texts are character arrays of differing lengths; a pointer to the first character gives them all
// one accessor type.
template <class R>
using TextAt = char* (*)(R&);

// The keys of one kind of record, by the type they are sent as.
template <class R>
struct Carried {
    // The order of these four members is the order of the braces in every table below; an empty
    // pair of braces stands for a type that the record does not send.
    std::vector<std::pair<FourCC, DoubleAt<R>>> doubles;
    std::vector<std::pair<FourCC, IntAt<R>>> ints;
    std::vector<std::pair<FourCC, FlagAt<R>>> flags;
    std::vector<std::pair<FourCC, TextAt<R>>> texts;
};

// The unary plus turns a lambda without captures into a function pointer. The return type has to
// be spelled as a reference: plain deduction would answer a copy, and Fill would then have nothing
// in the record to write to.
#define AT(R, member) +[](R& r) -> auto& { return r.member; }
// Returning char* lets the array decay; through AT the result would be a reference to an array
// whose length is part of its type, and it would not fit TextAt.
#define TEXT(R, member) +[](R& r) -> char* { return r.member; }

// Only keys that copy a field of the record belong in these tables. The face total 'plyc', the
// lists and the two constants 'VrsM' and 'VrsN' have no field behind them and are left out.
const Carried<Scene> kScene = {
    {{"GamR"_fcc, AT(Scene, globalAmbient.red)},
     {"GamG"_fcc, AT(Scene, globalAmbient.green)},
     {"GamB"_fcc, AT(Scene, globalAmbient.blue)},
     {"Gunt"_fcc, AT(Scene, globalUnit)},
     {"Gfps"_fcc, AT(Scene, globalFps)}},
    {{"Gast"_fcc, AT(Scene, globalStart)}, {"Gfrm"_fcc, AT(Scene, globalFrames)}},
    {},
    {{"GRNm"_fcc, TEXT(Scene, globalName)}},
};

// Position and target, which lights and cameras carry under the same keys,
// followed by the record's other numbers.
template <class R>
std::vector<std::pair<FourCC, DoubleAt<R>>> Placed(std::vector<std::pair<FourCC, DoubleAt<R>>> more) {
    // AT works here with the template parameter, so R needs members named position and target,
    // each with x, y and z. The order of the entries has no effect on the lookup, which goes by
    // key, and only decides which number each field is filled with.
    std::vector<std::pair<FourCC, DoubleAt<R>>> keys = {
        {"X   "_fcc, AT(R, position.x)}, {"Y   "_fcc, AT(R, position.y)}, {"Z   "_fcc, AT(R, position.z)},
        {"tarx"_fcc, AT(R, target.x)},   {"tary"_fcc, AT(R, target.y)},   {"tarz"_fcc, AT(R, target.z)},
    };
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Three members share the attenuation array, one key for each element, so an index that is off by
// one shows as a wrong value. 'shdw' is sent as an integer here, although 'attn' beside it is a
// flag.
const Carried<Light> kLight = {
    Placed<Light>({{"Rd  "_fcc, AT(Light, color.red)},
                   {"Grn "_fcc, AT(Light, color.green)},
                   {"Bl  "_fcc, AT(Light, color.blue)},
                   {"hots"_fcc, AT(Light, hotspot)},
                   {"FlOf"_fcc, AT(Light, falloff)},
                   {"atta"_fcc, AT(Light, attenuation[0])},
                   {"attb"_fcc, AT(Light, attenuation[1])},
                   {"attc"_fcc, AT(Light, attenuation[2])},
                   {"orad"_fcc, AT(Light, outerRadius)},
                   {"irad"_fcc, AT(Light, innerRadius)},
                   {"mult"_fcc, AT(Light, multiplier)}}),
    {{"shdw"_fcc, AT(Light, castsShadows)}, {"attt"_fcc, AT(Light, attenuationType)}, {"Type"_fcc, AT(Light, lightType)}},
    {{"attn"_fcc, AT(Light, attenuate)}},
    {{"Nm  "_fcc, TEXT(Light, name)}},
};

// No field goes out as an integer, hence the empty second braces; the position and target keys
// come from Placed.
const Carried<Camera> kCamera = {
    Placed<Camera>({{"bank"_fcc, AT(Camera, bank)},
                    {"Lns "_fcc, AT(Camera, lens)},
                    {"aspr"_fcc, AT(Camera, aspectRatio)},
                    {"zmfc"_fcc, AT(Camera, zoomFactor)}}),
    {},
    {{"orth"_fcc, AT(Camera, orthographic)}},
    {{"Nm  "_fcc, TEXT(Camera, name)}},
};

// Only the single values are listed. The test leaves the mesh without vertices and faces, so no
// data blocks come into play.
const Carried<Mesh> kMesh = {
    {},
    {{"flag"_fcc, AT(Mesh, meshFlags)}, {"hidn"_fcc, AT(Mesh, hidden)}, {"shdw"_fcc, AT(Mesh, castsShadows)}},
    {{"hmat"_fcc, AT(Mesh, hasMaterial)}, {"hsmt"_fcc, AT(Mesh, noNormals)}},
    {{"Nm  "_fcc, TEXT(Mesh, name)}},
};

// Four colours of three parts each make this the table where traded fields are easiest to miss.
// With three flags it is also, together with the node's, one of the two that set kFlagRounds.
const Carried<Material> kMaterial = {
    {{"ared"_fcc, AT(Material, ambient.red)},
     {"agrn"_fcc, AT(Material, ambient.green)},
     {"ablu"_fcc, AT(Material, ambient.blue)},
     {"dred"_fcc, AT(Material, diffuse.red)},
     {"dgrn"_fcc, AT(Material, diffuse.green)},
     {"dblu"_fcc, AT(Material, diffuse.blue)},
     {"sred"_fcc, AT(Material, specular.red)},
     {"sgrn"_fcc, AT(Material, specular.green)},
     {"sblu"_fcc, AT(Material, specular.blue)},
     {"ered"_fcc, AT(Material, emissive.red)},
     {"egrn"_fcc, AT(Material, emissive.green)},
     {"eblu"_fcc, AT(Material, emissive.blue)},
     {"shin"_fcc, AT(Material, shininess)},
     {"shi2"_fcc, AT(Material, shininess2)},
     {"Trns"_fcc, AT(Material, transparency)},
     {"refl"_fcc, AT(Material, reflection)},
     {"wfsz"_fcc, AT(Material, wireSize)}},
    {{"self"_fcc, AT(Material, selfIllum)}, {"shad"_fcc, AT(Material, shading)}},
    {{"twos"_fcc, AT(Material, twoSided)}, {"wire"_fcc, AT(Material, wireframe)}, {"decl"_fcc, AT(Material, decal)}},
    {{"Nm  "_fcc, TEXT(Material, name)}},
};

// The 'Type' key of a map is missing on purpose: it holds the slot's position in the list and not
// a field of the record.
const Carried<TextureMap> kMap = {
    {{"srgh"_fcc, AT(TextureMap, strength)},
     {"uscl"_fcc, AT(TextureMap, uScale)},
     {"vscl"_fcc, AT(TextureMap, vScale)},
     {"uoff"_fcc, AT(TextureMap, uOffset)},
     {"voff"_fcc, AT(TextureMap, vOffset)},
     {"Angl"_fcc, AT(TextureMap, angle)}},
    {{"flag"_fcc, AT(TextureMap, mapFlags)}},
    {{"msty"_fcc, AT(TextureMap, mapStyle)}},
    {{"Nm  "_fcc, TEXT(TextureMap, fileName)}},
};

// 'flgT' is listed once although the writer stores it twice, because the finished tree holds one
// value for it. The pivot has a table of its own, since it is sent as an object in the list
// 'PvLs'.
const Carried<AnimNode> kNode = {
    {},
    {{"flgO"_fcc, AT(AnimNode, flagsO)},
     {"flgT"_fcc, AT(AnimNode, flagsT)},
     {"NoID"_fcc, AT(AnimNode, nodeId)},
     {"PrID"_fcc, AT(AnimNode, parentId)},
     {"tYpE"_fcc, AT(AnimNode, nodeType)}},
    {{"PvPr"_fcc, AT(AnimNode, pivotFlag)}, {"LcMt"_fcc, AT(AnimNode, localFlag)}, {"RgBl"_fcc, AT(AnimNode, bodyFlag)}},
    {{"Nm  "_fcc, TEXT(AnimNode, name)}, {"InsN"_fcc, TEXT(AnimNode, instanceName)}},
};

const Carried<Vec3> kPivot = {
    {{"PvtX"_fcc, AT(Vec3, x)}, {"PvtY"_fcc, AT(Vec3, y)}, {"PvtZ"_fcc, AT(Vec3, z)}},
    {},
    {},
    {},
};

// The key count 'KeyS' is not listed, as Filler would overwrite a count that has to match the
// array of keys.
const Carried<AnimTrack> kTrack = {
    {},
    {{"flag"_fcc, AT(AnimTrack, trackFlags)}},
    {},
    {{"FlNn"_fcc, TEXT(AnimTrack, name)}},
};

// The quaternion's element 0 goes under 'KAqw', ahead of x, y and z; a writer that put w last
// would shift all four values.
const Carried<AnimKey> kKey = {
    {{"KAfn"_fcc, AT(AnimKey, frame)},
     {"KAft"_fcc, AT(AnimKey, tension)},
     {"KAfc"_fcc, AT(AnimKey, continuity)},
     {"KAfb"_fcc, AT(AnimKey, bias)},
     {"KAet"_fcc, AT(AnimKey, easeTo)},
     {"KAef"_fcc, AT(AnimKey, easeFrom)},
     {"KAro"_fcc, AT(AnimKey, rotation)},
     {"KAvl"_fcc, AT(AnimKey, value)},
     {"KAvx"_fcc, AT(AnimKey, vector.x)},
     {"KAvy"_fcc, AT(AnimKey, vector.y)},
     {"KAvz"_fcc, AT(AnimKey, vector.z)},
     {"KAqw"_fcc, AT(AnimKey, quaternion[0])},
     {"KAqx"_fcc, AT(AnimKey, quaternion[1])},
     {"KAqy"_fcc, AT(AnimKey, quaternion[2])},
     {"KAqz"_fcc, AT(AnimKey, quaternion[3])}},
    {{"KAff"_fcc, AT(AnimKey, keyFlags)}},
    {{"KAuq"_fcc, AT(AnimKey, useQuaternion)}},
    {},
};

#undef AT
#undef TEXT

// A flag has just two values, so flags cannot all differ within one tree. Setting one for each
// round tells them apart: with three flags the rounds give 1 0 0, 0 1 0 and 0 0 1, and a trade of
// the first two shows in rounds 0 and 1. A record with a fourth flag needs this raised.
constexpr int kFlagRounds = 3;  // the most flags that one kind of record has

// Gives every number and text of the record a value that no other field of
// the scene holds, and sets only the flag at position `round`.
class Filler {
public:
    explicit Filler(int round) : round_(round) {}

    template <class R>
    void Fill(R& record, const Carried<R>& carried) {
        // The quarter is exact in binary, so the values can be compared for equality, and it is
        // lost if a double is sent as an integer. Starting from 100, the scene's five doubles
        // become 101.25 to 105.25, its two integers 106 and 107, and its name "text 108".
        for (const auto& [key, at] : carried.doubles) at(record) = (next_ += 1.0) + 0.25;
        for (const auto& [key, at] : carried.ints) at(record) = static_cast<int32_t>(next_ += 1.0);
        // A record with fewer flags than rounds has them all clear in the later rounds, so a
        // single flag is seen both set and clear.
        for (std::size_t i = 0; i < carried.flags.size(); ++i) carried.flags[i].second(record) = i == std::size_t(round_);
        // The text takes its number from the same counter as the doubles and integers; 32 is the
        // bound on what is written into the field.
        for (const auto& [key, at] : carried.texts) std::snprintf(at(record), 32, "text %d", static_cast<int>(next_ += 1.0));
    }

private:
    int round_;
    // Carried on from one Fill to the next, so a scene needs a single Filler: a second one would
    // start at 100 again and repeat values. All filled numbers are above 100, away from zeroed
    // memory and from the -1 that the checks start with.
    double next_ = 100.0;
};

template <class R>
R* Record() {
    return static_cast<R*>(AllocZeroed(sizeof(R)));
}

class FieldKeys : public DescriptorTest {
protected:
    // Each key is read with the getter of its own type and compared with the field of the record
    // the tree was written from. The starting values are ones that Fill does not produce, so a
    // getter that reports success without writing a value still fails the check.
    template <class R>
    void ExpectCarried(DescriptorRef object, R& record, const Carried<R>& carried) {
        for (const auto& [key, at] : carried.doubles) {
            double value = -1.0;
            EXPECT_EQ(ds.getDouble(object, key, &value), 0) << "'" << CodeText(key) << "'";
            EXPECT_EQ(value, at(record)) << "'" << CodeText(key) << "'";
        }
        for (const auto& [key, at] : carried.ints) {
            int32_t value = -1;
            EXPECT_EQ(ds.getInt32(object, key, &value), 0) << "'" << CodeText(key) << "'";
            EXPECT_EQ(value, at(record)) << "'" << CodeText(key) << "'";
        }
        for (const auto& [key, at] : carried.flags) {
            // Neither 0 nor 1, so it cannot pass for a flag that was read.
            uint8_t value = 0xEE;
            EXPECT_EQ(ds.getFlag(object, key, &value), 0) << "'" << CodeText(key) << "'";
            EXPECT_EQ(value, at(record)) << "'" << CodeText(key) << "'";
        }
        for (const auto& [key, at] : carried.texts) {
            char value[80] = "?";
            EXPECT_EQ(ds.getText(object, key, value, sizeof value), 0) << "'" << CodeText(key) << "'";
            EXPECT_STREQ(value, at(record)) << "'" << CodeText(key) << "'";
        }
    }
};

TEST_F(FieldKeys, EveryKeyCarriesItsOwnField) {
    for (int round = 0; round < kFlagRounds; ++round) {
        SCOPED_TRACE("flag " + std::to_string(round) + " set");
        Filler filler(round);
        const OwnedScene scene(NewScene());
        filler.Fill(*scene, kScene);
        Light* light = Record<Light>();
        filler.Fill(*light, kLight);
        AppendToList(&scene->lights, light);
        Camera* camera = Record<Camera>();
        filler.Fill(*camera, kCamera);
        AppendToList(&scene->cameras, camera);
        Mesh* mesh = Record<Mesh>();
        filler.Fill(*mesh, kMesh);
        AppendToList(&scene->meshes, mesh);
        Material* material = Record<Material>();
        filler.Fill(*material, kMaterial);
        // All slots are filled by the same Filler and so differ from each other; maps stored in
        // the wrong slot show up as well as traded fields.
        for (TextureMap& map : material->maps) filler.Fill(map, kMap);
        AppendToList(&scene->materials, material);
        AnimNode* node = Record<AnimNode>();
        filler.Fill(*node, kNode);
        filler.Fill(node->pivot, kPivot);
        AnimTrack* track = Record<AnimTrack>();
        filler.Fill(*track, kTrack);
        // Count and array are set by hand, after Fill, and must agree. Two keys with different
        // values catch a writer that sends the first one twice.
        track->keyCount = 2;
        track->keys = static_cast<AnimKey*>(AllocZeroed(2 * sizeof(AnimKey)));
        for (int k = 0; k < 2; ++k) filler.Fill(track->keys[k], kKey);
        AppendToList(&node->positionTrack, track);
        AppendToList(&scene->animNodes, node);

        // The checks below compare with the records through the raw pointers kept above, so the
        // scene has to stay alive until the end of the round.
        const DescriptorRef top = TreeOf(Write(scene.get()));
        {
            SCOPED_TRACE("scene");
            ExpectCarried(top, *scene, kScene);
        }
        {
            SCOPED_TRACE("light");
            ExpectCarried(ObjectAt(ListAt(top, "lite"_fcc), 0, "litc"_fcc), *light, kLight);
        }
        {
            SCOPED_TRACE("camera");
            ExpectCarried(ObjectAt(ListAt(top, "caml"_fcc), 0, "camc"_fcc), *camera, kCamera);
        }
        {
            SCOPED_TRACE("mesh");
            ExpectCarried(ObjectAt(ListAt(top, "mshl"_fcc), 0, "msho"_fcc), *mesh, kMesh);
        }
        const DescriptorRef materialObject = ObjectAt(ListAt(top, "mtll"_fcc), 0, "mtlo"_fcc);
        {
            SCOPED_TRACE("material");
            ExpectCarried(materialObject, *material, kMaterial);
        }
        const ListRef maps = ListAt(materialObject, "mapl"_fcc);
        for (int32_t slot = 0; slot < kMapSlotCount; ++slot) {
            SCOPED_TRACE("map slot " + std::to_string(slot));
            ExpectCarried(ObjectAt(maps, slot, "mapo"_fcc), material->maps[slot], kMap);
        }
        const DescriptorRef nodeObject = ObjectAt(ListAt(top, "KeFL"_fcc), 0, "KeCS"_fcc);
        {
            SCOPED_TRACE("node");
            ExpectCarried(nodeObject, *node, kNode);
            ExpectCarried(ObjectAt(ListAt(nodeObject, "PvLs"_fcc), 0, "PvtO"_fcc), node->pivot, kPivot);
        }
        const DescriptorRef trackObject = ObjectAt(ListAt(nodeObject, "PosL"_fcc), 0, "acPs"_fcc);
        {
            SCOPED_TRACE("track");
            ExpectCarried(trackObject, *track, kTrack);
        }
        const ListRef keys = ListAt(trackObject, "KAFL"_fcc);
        for (int32_t k = 0; k < 2; ++k) {
            SCOPED_TRACE("key " + std::to_string(k));
            ExpectCarried(ObjectAt(keys, k, "KAFC"_fcc), track->keys[k], kKey);
        }
    }
}

}  // namespace
