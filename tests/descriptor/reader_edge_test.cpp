// Descriptors that no writer of ours makes: short, ragged, missing and
// misplaced parts read back into a sound scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "descriptor/descriptor_reader.h"
#include "platform/host/stores/handles.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

using Objects = std::vector<std::pair<FourCC, DescriptorRef>>;

// Shifts put the low byte first whatever the machine's own byte order: 0x5EED becomes ED 5E 00 00.
void PutWord(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// 'facl' records built word by word: corners and material index as given,
// kind 87, mode 1, reserved 0x5EED, junk in the address words.
std::vector<unsigned char> FaceRecords(const std::vector<std::pair<int32_t, int32_t>>& faces) {
    std::vector<unsigned char> bytes;
    for (auto [corners, material] : faces) {
        // Nine words make a 36-byte record. The corner count is word 0 and the material index word
        // 4, both cast so that negative values keep their bits: -2 goes out as 0xFFFFFFFE. Words
        // 1, 5, 6 and 7 are the address words, and their junk must never turn up as a pointer in a
        // face that is read.
        const uint32_t words[9] = {static_cast<uint32_t>(corners), 0xDEAD0001, 87, 1, static_cast<uint32_t>(material),
                                   0xDEAD0005, 0xDEAD0006, 0xDEAD0007, 0x5EED};
        for (uint32_t word : words) PutWord(bytes, word);
    }
    return bytes;
}

// Builds trees by hand through the descriptor and list services, so a test can send sizes, counts
// and classes that disagree. The tests work from the inside out: an object gets its keys, then
// goes into a list, and the list goes under one key of a top-level descriptor that becomes the
// handle.
class ReaderEdges : public DescriptorTest {
protected:
    DescriptorRef NewObject() {
        DescriptorRef object = 0;
        ds.newDescriptor(&object);
        return object;
    }

    // Items keep the order given here, which the tests of map slots and material indices depend
    // on.
    ListRef NewListOf(const Objects& objects) {
        ListRef list = 0;
        ls.newList(&list);
        for (auto [classCode, object] : objects) ls.appendObject(list, classCode, object);
        return list;
    }

    // A handle of a top-level descriptor that holds only the list under `key`.
    HostHandle HandleWith(FourCC key, const Objects& objects) {
        const DescriptorRef top = NewObject();
        ds.setList(top, key, NewListOf(objects));
        // The handle is made while the tree still exists; after the disposal it is all the reader
        // gets.
        const HostHandle handle = HandleOf(top);
        ds.disposeDescriptor(top);
        return handle;
    }

    // The mesh is the only item of 'mshl', so it is the first and only one the scene can hold. The
    // reference points into the scene that was read, not at the descriptor passed in.
    const Mesh& ReadMesh(DescriptorRef mesh) {
        const Scene* scene = Read(HandleWith("mshl"_fcc, {{"msho"_fcc, mesh}}));
        EXPECT_NE(scene->meshes, nullptr);
        return *scene->meshes;
    }

    void SetBytes(DescriptorRef object, FourCC key, const std::vector<unsigned char>& bytes) {
        ds.setData(object, key, static_cast<int32_t>(bytes.size()), bytes.data());
    }
};

// Gives 1, 8, 15 and so on, modulo 256. Neighbouring bytes differ, so a copy from the wrong offset
// shows, and the first zero comes only at index 73 (73 * 7 + 1 = 512), which keeps copied bytes
// distinct from cleared ones.
std::vector<unsigned char> Counting(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

// Faces take their corners from 'faci' only where all of them are there.
TEST_F(ReaderEdges, CornerIndicesThatFallShort) {
    // A corner takes four 32-bit values, 16 bytes. In "short", 20 values give the first face its
    // 12 and leave 8 where the second needs 16, so that face gets no corners. A face that is
    // refused uses up nothing: in "too many, then fitting", 9 corners would need 36 values of the
    // 8 there are, and the next face still starts at position 0 and takes all 8. A negative count
    // is treated as zero.
    const struct {
        const char* name;
        std::vector<int32_t> corners;
        int faciBytes;  // -1: no 'faci'
        std::vector<int32_t> expectedCorners;
        std::vector<int> firstValue;  // position in 'faci' of each face's first value
    } cases[] = {
        {"complete", {3, 4}, 28 * 4, {3, 4}, {0, 12}},
        {"short", {3, 4}, 20 * 4, {3, 0}, {0, -1}},
        {"missing", {3, 4}, -1, {0, 0}, {-1, -1}},
        {"negative count", {-2, 3}, 12 * 4, {0, 3}, {-1, 0}},
        {"too many, then fitting", {9, 2}, 8 * 4, {0, 2}, {-1, 0}},
        {"ragged block", {3}, 12 * 4 + 3, {3}, {0}},
        {"zero corners", {0, 1}, 4 * 4, {0, 1}, {-1, 0}},
        {"more corners than a few", {9, 12, 3}, 96 * 4, {9, 12, 3}, {0, 36, 84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int32_t, int32_t>> faces;
        // Gives 1000, -7 and -1014: distinct values of both signs, so a mixed-up face or a lost
        // sign is noticed.
        for (std::size_t i = 0; i < c.corners.size(); ++i) faces.push_back({c.corners[i], 1000 - 1007 * static_cast<int32_t>(i)});
        const DescriptorRef mesh = NewObject();
        SetBytes(mesh, "facl"_fcc, FaceRecords(faces));
        std::vector<int32_t> values;
        // Each value tells its own position, 500 plus the index. The 128 values cover the largest
        // case, which sends 96.
        for (int i = 0; i < 128; ++i) values.push_back(500 + i);
        if (c.faciBytes >= 0) ds.setData(mesh, "faci"_fcc, c.faciBytes, values.data());

        const Mesh& read = ReadMesh(mesh);
        ASSERT_EQ(read.faceCount, static_cast<int32_t>(faces.size()));
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const Face& face = read.faces[i];
            SCOPED_TRACE("face " + std::to_string(i));
            EXPECT_EQ(face.materialIndex, faces[i].second);
            EXPECT_EQ(face.faceKind, 87);
            EXPECT_EQ(face.faceMode, 1);
            EXPECT_EQ(face.reserved, 0x5EEDu);
            // The rest of the record survives even where the corners are refused. This one is an
            // ASSERT because the loop below reads the arrays up to this count.
            ASSERT_EQ(face.cornerCount, c.expectedCorners[i]);
            if (face.cornerCount == 0) {
                EXPECT_EQ(face.vertexIndices, nullptr);
                EXPECT_EQ(face.normalIndices, nullptr);
                EXPECT_EQ(face.uvIndices, nullptr);
                EXPECT_EQ(face.extraIndices, nullptr);
                continue;
            }
            for (int32_t corner = 0; corner < face.cornerCount; ++corner) {
                // The four indices of a corner lie side by side. For the second face of
                // "complete", corner 1 starts at 500 + 12 + 4 = 516, so its vertex, normal,
                // texture and extra indices are 516 to 519.
                const int32_t at = 500 + c.firstValue[i] + corner * 4;
                EXPECT_EQ(face.vertexIndices[corner], at);
                EXPECT_EQ(face.normalIndices[corner], at + 1);
                EXPECT_EQ(face.uvIndices[corner], at + 2);
                EXPECT_EQ(face.extraIndices[corner], at + 3);
            }
        }
    }
}

// A block that is not a whole number of elements gives the whole elements,
// and a block shorter than one element no array.
TEST_F(ReaderEdges, RaggedBlocksAreCutToWholeElements) {
    // The 50 vertex bytes hold two elements of 24 with 2 left over, and the 24 normal bytes
    // exactly one. The 15 texture coordinate bytes fall short of one element, and the 35 face
    // bytes are one short of a 36-byte record.
    const DescriptorRef mesh = NewObject();
    const std::vector<unsigned char> vertices = Counting(50);
    SetBytes(mesh, "verl"_fcc, vertices);
    SetBytes(mesh, "uvl "_fcc, Counting(15));
    SetBytes(mesh, "nrml"_fcc, Counting(24));
    SetBytes(mesh, "facl"_fcc, Counting(35));
    const Mesh& read = ReadMesh(mesh);
    EXPECT_EQ(read.vertexCount, 2);
    ASSERT_NE(read.vertices, nullptr);
    EXPECT_EQ(std::memcmp(read.vertices, vertices.data(), 48), 0);
    EXPECT_EQ(read.uvCount, 0);
    EXPECT_EQ(read.uvs, nullptr);
    EXPECT_EQ(read.normalCount, 1);
    EXPECT_EQ(read.faceCount, 0);
    EXPECT_EQ(read.faces, nullptr);
}

// The last line key present decides the line count; each line array holds
// that many elements, cleared where its own block falls short.
TEST_F(ReaderEdges, LineKeysOfDifferentSizes) {
    // In the first case the count is 5, so the colors are 3 sent elements (72 bytes) followed by
    // 48 zero bytes. In the second the count is 1, and 3 colors and 4 flags are each cut to one
    // element. In the last the count is 2, and the absent materials still get an array, of 8 zero
    // bytes.
    const struct {
        const char* name;
        int colors, flags, materials;  // elements sent; -1: key absent
        int32_t expectedCount;
    } cases[] = {
        {"materials decide", 3, 2, 5, 5},
        {"materials decide, fewer", 3, 4, 1, 1},
        {"flags decide without materials", 3, 2, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DescriptorRef mesh = NewObject();
        const std::vector<unsigned char> colors = Counting(24 * 8), flags = Counting(24 * 8 + 5), materials = Counting(4 * 8 + 9);
        if (c.colors >= 0) ds.setData(mesh, "lncl"_fcc, c.colors * 24, colors.data());
        if (c.flags >= 0) ds.setData(mesh, "lnfl"_fcc, c.flags * 24, flags.data());
        if (c.materials >= 0) ds.setData(mesh, "lnmt"_fcc, c.materials * 4, materials.data());
        const Mesh& read = ReadMesh(mesh);
        ASSERT_EQ(read.lineCount, c.expectedCount);
        const auto expectArray = [&](const void* array, const std::vector<unsigned char>& sent, int sentElements,
                                     int elementSize, const char* what) {
            SCOPED_TRACE(what);
            ASSERT_NE(array, nullptr);
            const auto* bytes = static_cast<const unsigned char*>(array);
            // An absent key has -1 elements, which the lower bound turns into 0 copied bytes, so
            // its whole array has to be zero.
            const int copied = std::max(0, std::min(sentElements, c.expectedCount)) * elementSize;
            EXPECT_EQ(std::memcmp(bytes, sent.data(), static_cast<std::size_t>(copied)), 0);
            for (int i = copied; i < c.expectedCount * elementSize; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
        };
        expectArray(read.lineColors, colors, c.colors, 24, "colors");
        expectArray(read.lineFlags, flags, c.flags, 24, "flags");
        expectArray(read.lineMaterials, materials, c.materials, 4, "materials");
    }
}

// The slot is the map's position in 'mapl', whatever its 'Type' says.
TEST_F(ReaderEdges, MapSlotsFollowListPositions) {
    Objects maps;
    for (int32_t position = 0; position < 7; ++position) {
        const DescriptorRef map = NewObject();
        // Types run backwards from positions, 6 down to 0. A reader that went by 'Type' would put
        // "map at 6" into slot 0; only position 3 would come out the same either way.
        ds.setInt32(map, "Type"_fcc, 6 - position);
        ds.setText(map, "Nm  "_fcc, ("map at " + std::to_string(position)).c_str());
        ds.setDouble(map, "srgh"_fcc, position + 0.5);
        maps.push_back({"mapo"_fcc, map});
    }
    const DescriptorRef material = NewObject();
    ds.setList(material, "mapl"_fcc, NewListOf(maps));
    const Scene* scene = Read(HandleWith("mtll"_fcc, {{"mtlo"_fcc, material}}));
    ASSERT_NE(scene->materials, nullptr);
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(std::string(scene->materials->maps[slot].fileName), "map at " + std::to_string(slot));
        EXPECT_EQ(scene->materials->maps[slot].strength, slot + 0.5);
    }
}

// Every item of 'mtll' gives a material, so that faces' material indices
// still count right; other lists skip items that are not their objects.
TEST_F(ReaderEdges, ItemsOfAnotherClass) {
    const DescriptorRef first = NewObject();
    ds.setText(first, "Nm  "_fcc, "first");
    const DescriptorRef stray = NewObject();
    ds.setText(stray, "Nm  "_fcc, "stray");
    ds.setDouble(stray, "shin"_fcc, 9.0);
    const DescriptorRef third = NewObject();
    ds.setText(third, "Nm  "_fcc, "third");
    // The stray carries a name and a shininess so that reading it by mistake would show. It still
    // takes up index 1, which leaves "third" at index 2, where a face that names material 2
    // expects it.
    const Scene* scene =
        Read(HandleWith("mtll"_fcc, {{"mtlo"_fcc, first}, {"litc"_fcc, stray}, {"mtlo"_fcc, third}}));
    std::vector<std::string> names;
    for (const Material* m = scene->materials; m != nullptr; m = m->next) names.push_back(m->name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(scene->materials->next->shininess, 0.0) << "a material without its object stays cleared";

    const DescriptorRef light = NewObject();
    ds.setText(light, "Nm  "_fcc, "light");
    const DescriptorRef camera = NewObject();
    // The camera comes first, so the light can head the list only if the camera was skipped
    // without leaving an empty record.
    const Scene* lights = Read(HandleWith("lite"_fcc, {{"camc"_fcc, camera}, {"litc"_fcc, light}}));
    ASSERT_NE(lights->lights, nullptr);
    EXPECT_STREQ(lights->lights->name, "light");
    EXPECT_EQ(lights->lights->next, nullptr);
}

// A track's key array has 'KeyS' keys: none and no list read for 0, cleared
// keys where the list has no key object.
TEST_F(ReaderEdges, TrackKeyCounts) {
    const auto keyObject = [&](double frame) {
        const DescriptorRef key = NewObject();
        ds.setDouble(key, "KAfn"_fcc, frame);
        return key;
    };
    // The list does hold a key, so an empty result shows that the count of 0 decides, not the
    // list.
    const DescriptorRef none = NewObject();
    ds.setInt32(none, "KeyS"_fcc, 0);
    ds.setList(none, "KAFL"_fcc, NewListOf({{"KAFC"_fcc, keyObject(1.0)}}));
    // Three keys are promised and one is sent: the array still has three, with frame 2.5 in the
    // first and the other two cleared.
    const DescriptorRef more = NewObject();
    ds.setInt32(more, "KeyS"_fcc, 3);
    ds.setList(more, "KAFL"_fcc, NewListOf({{"KAFC"_fcc, keyObject(2.5)}}));
    const DescriptorRef node = NewObject();
    ds.setList(node, "RotL"_fcc, NewListOf({{"acRt"_fcc, none}, {"acRt"_fcc, more}}));

    const Scene* scene = Read(HandleWith("KeFL"_fcc, {{"KeCS"_fcc, node}}));
    ASSERT_NE(scene->animNodes, nullptr);
    const AnimTrack* first = scene->animNodes->rotationTrack;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->keyCount, 0);
    EXPECT_EQ(first->keys, nullptr);
    const AnimTrack* second = first->next;
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->keyCount, 3);
    ASSERT_NE(second->keys, nullptr);
    EXPECT_EQ(second->keys[0].frame, 2.5);
    const AnimKey cleared{};
    EXPECT_EQ(std::memcmp(&second->keys[1], &cleared, sizeof cleared), 0);
    EXPECT_EQ(std::memcmp(&second->keys[2], &cleared, sizeof cleared), 0);
}

// With no keys at all the reader puts in no defaults: counts, pointers and texts are all zero.
TEST_F(ReaderEdges, EmptyDescriptorGivesAClearedScene) {
    const DescriptorRef top = NewObject();
    const HostHandle handle = HandleOf(top);
    ds.disposeDescriptor(top);
    const Scene* scene = Read(handle);
    const Scene cleared{};
    EXPECT_EQ(std::memcmp(scene, &cleared, sizeof cleared), 0);
}

// A handle that holds no tree is no scene: nothing is stored.
TEST_F(ReaderEdges, HandleWithoutATree) {
    faultsExpected = true;
    // A handle is a pointer to a pointer, so one dereference reaches the 40-byte block that is
    // filled with bytes forming no tree.
    const HostHandle garbage = Keep(reinterpret_cast<HostHandle>(standin::NewHandle(40)));
    std::memset(*reinterpret_cast<void**>(garbage), 0x5A, 40);
    // The result starts out pointing at a real object, not null, so that storing a null would be
    // noticed as well as storing a scene. The loop tries the garbage block and then a null handle.
    Scene sentinel{};
    Scene* const untouched = &sentinel;
    for (HostHandle handle : {garbage, HostHandle{}}) {
        Scene* scene = untouched;
        EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, handle, &scene), 0);
        EXPECT_EQ(scene, untouched);
    }
}

}  // namespace
