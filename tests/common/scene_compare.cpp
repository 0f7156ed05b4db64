/*
 * Compares two scenes in depth and reports the first difference with the path to it, or an empty
 * string when they match. Each record is compared as bytes with its addresses cleared, and then
 * the arrays and lists behind those addresses are followed and compared by content. One Difference
 * object passes through all the functions; once it holds a text, later notes are ignored and the
 * list walks stop. Lists are matched by position, so the same records in another order count as
 * different.
 */
#include "tests/common/scene_compare.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// The first difference found, with the path to it.
class Difference {
public:
    bool found() const { return !text_.empty(); }
    // The first note wins, so callers may go on comparing after a difference without losing the
    // place where it began.
    void Note(const std::string& where, const std::string& what) {
        if (!found()) text_ = where + ": " + what;
    }
    const std::string& text() const { return text_; }

private:
    // Empty means no difference so far; a noted text has at least the separator in it.
    std::string text_;
};

// Copies both records, clears the members that hold addresses, and compares
// the rest byte for byte.
template <class Record, class... Member>
void CompareBytes(Difference& d, const std::string& where, const Record& expected, const Record& actual,
                  Member Record::*... pointers) {
    // Works on copies because the address members are overwritten, while the scenes themselves are
    // const and still needed for following those addresses. Fixed-size arrays in a record count in
    // full, including bytes after a name's terminator.
    Record a = expected;
    Record b = actual;
    ((a.*pointers = nullptr, b.*pointers = nullptr), ...);
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        if (x[i] != y[i]) return d.Note(where, "differs first at byte " + std::to_string(i));
    }
}

void CompareArray(Difference& d, const std::string& where, const void* expected, const void* actual, int64_t bytes) {
    // An empty array may be left out (the descriptor carries none), never
    // made up.
    if (bytes <= 0) {
        // With no bytes expected, null on the actual side always passes; a block there passes only
        // if the expected side has one too.
        if (actual != nullptr && expected == nullptr) d.Note(where, "present, none expected");
        return;
    }
    if (actual == nullptr) return d.Note(where, "missing");
    const auto* x = static_cast<const unsigned char*>(expected);
    const auto* y = static_cast<const unsigned char*>(actual);
    for (int64_t i = 0; i < bytes; ++i) {
        if (x[i] != y[i]) return d.Note(where, "differs first at byte " + std::to_string(i));
    }
}

void CompareFace(Difference& d, const std::string& where, const Face& x, const Face& y) {
    // Field by field: in a 64-bit build the record has gaps between them.
    const int32_t Face::*const fields[] = {&Face::cornerCount, &Face::faceKind, &Face::faceMode, &Face::materialIndex};
    // Kept in the same order as the member pointers above, since one index picks both the value
    // and the name in the message.
    const char* const names[] = {"cornerCount", "faceKind", "faceMode", "materialIndex"};
    if (x.reserved != y.reserved) return d.Note(where, "reserved");
    for (int i = 0; i < 4; ++i) {
        if (x.*fields[i] != y.*fields[i]) {
            return d.Note(where, std::string(names[i]) + " " + std::to_string(x.*fields[i]) + " against " +
                                     std::to_string(y.*fields[i]));
        }
    }
    // Both faces have the same corner count by now, so one size serves both sides. The count is
    // widened before the multiplication, which keeps a large one from overflowing; 3 corners make
    // 12 bytes.
    const int64_t bytes = x.cornerCount * int64_t{sizeof(int32_t)};
    CompareArray(d, where + " vertexIndices", x.vertexIndices, y.vertexIndices, bytes);
    CompareArray(d, where + " normalIndices", x.normalIndices, y.normalIndices, bytes);
    CompareArray(d, where + " uvIndices", x.uvIndices, y.uvIndices, bytes);
    CompareArray(d, where + " extraIndices", x.extraIndices, y.extraIndices, bytes);
}

void CompareMesh(Difference& d, const std::string& where, const Mesh& e, const Mesh& a) {
    CompareBytes(d, where, e, a, &Mesh::next, &Mesh::vertices, &Mesh::uvs, &Mesh::faces, &Mesh::lineColors,
                 &Mesh::lineFlags, &Mesh::lineMaterials, &Mesh::normals, &Mesh::vertexNormals);
    // The counts are among the bytes just compared. Going on after a mismatch could read past the
    // end of the shorter array.
    if (d.found()) return;
    CompareArray(d, where + " vertices", e.vertices, a.vertices, e.vertexCount * int64_t{sizeof(Vec3)});
    CompareArray(d, where + " uvs", e.uvs, a.uvs, e.uvCount * int64_t{sizeof(Vec2)});
    CompareArray(d, where + " normals", e.normals, a.normals, e.normalCount * int64_t{sizeof(Vec3)});
    CompareArray(d, where + " vertexNormals", e.vertexNormals, a.vertexNormals,
                 e.vertexNormalCount * int64_t{sizeof(Vec3)});
    CompareArray(d, where + " lineColors", e.lineColors, a.lineColors, e.lineCount * int64_t{sizeof(Vec3)});
    CompareArray(d, where + " lineFlags", e.lineFlags, a.lineFlags, e.lineCount * int64_t{sizeof(Vec3)});
    CompareArray(d, where + " lineMaterials", e.lineMaterials, a.lineMaterials,
                 e.lineCount * int64_t{sizeof(int32_t)});
    // A mesh without faces must not pass for one with them.
    if (e.faceCount <= 0 || e.faces == nullptr) {
        if (a.faces != nullptr) d.Note(where, "faces added");
        return;
    }
    if (a.faces == nullptr) return d.Note(where, "faces missing");
    // Equal face counts were established above, so the index is valid in both blocks.
    for (int32_t i = 0; i < e.faceCount && !d.found(); ++i) {
        CompareFace(d, where + " face " + std::to_string(i), e.faces[i], a.faces[i]);
    }
}

void CompareTracks(Difference& d, const std::string& where, const AnimTrack* e, const AnimTrack* a) {
    for (; e != nullptr && a != nullptr && !d.found(); e = e->next, a = a->next) {
        CompareBytes(d, where + " track " + e->name, *e, *a, &AnimTrack::next, &AnimTrack::keys);
        CompareArray(d, where + " track " + e->name + " keys", e->keys, a->keys,
                     e->keyCount * int64_t{sizeof(AnimKey)});
    }
    // With equal lengths both cursors reach null together. After an earlier difference this note
    // has no effect, because the first one is kept.
    if ((e == nullptr) != (a == nullptr)) d.Note(where, "track lists of different lengths");
}

void CompareNode(Difference& d, const std::string& where, const AnimNode& e, const AnimNode& a) {
    // Each track list cleared here has to appear in the loop below as well; one that is only
    // cleared would never be compared.
    CompareBytes(d, where, e, a, &AnimNode::next, &AnimNode::positionTrack, &AnimNode::rotationTrack,
                 &AnimNode::scaleTrack, &AnimNode::colorTrack, &AnimNode::fovTrack, &AnimNode::hotspotTrack,
                 &AnimNode::falloffTrack, &AnimNode::rollTrack, &AnimNode::hideTrack, &AnimNode::morphTrack);
    for (AnimTrack* AnimNode::*list : {&AnimNode::positionTrack, &AnimNode::rotationTrack, &AnimNode::scaleTrack,
                                       &AnimNode::colorTrack, &AnimNode::fovTrack, &AnimNode::hotspotTrack,
                                       &AnimNode::falloffTrack, &AnimNode::rollTrack, &AnimNode::hideTrack,
                                       &AnimNode::morphTrack}) {
        CompareTracks(d, where, e.*list, a.*list);
    }
}

// Walks two lists side by side.
template <class Record, class Compare>
void CompareList(Difference& d, const Record* e, const Record* a, const char* what, Compare compare) {
    // Numbers the records from 0 for the message, so the third mesh is reported as "mesh 2".
    int index = 0;
    for (; e != nullptr && a != nullptr && !d.found(); e = e->next, a = a->next, ++index) {
        compare(d, std::string(what) + " " + std::to_string(index), *e, *a);
    }
    // After a difference the cursors stand somewhere inside the lists, and a non-null one says
    // nothing about their lengths.
    if (d.found()) return;
    // Three records expected and two present leave the index at 2: "records missing after 2".
    if (e != nullptr) d.Note(what, "records missing after " + std::to_string(index));
    if (a != nullptr) d.Note(what, "records added after " + std::to_string(index));
}

// For records whose only address is `next`. A further pointer member would be compared by its
// address and differ between equal scenes, so such a record needs a function of its own, as meshes
// and nodes have.
template <class Record>
void CompareRecord(Difference& d, const std::string& where, const Record& e, const Record& a) {
    CompareBytes(d, where, e, a, &Record::next);
}

}  // namespace

std::string SceneDifference(const Scene& expected, const Scene& actual) {
    Difference d;
    // The five list heads are left out here, and each is walked below. A new list in the scene
    // needs both an entry here and a walk.
    CompareBytes(d, "scene", expected, actual, &Scene::lights, &Scene::cameras, &Scene::meshes, &Scene::materials,
                 &Scene::animNodes);
    CompareList(d, expected.lights, actual.lights, "light", CompareRecord<Light>);
    CompareList(d, expected.cameras, actual.cameras, "camera", CompareRecord<Camera>);
    CompareList(d, expected.meshes, actual.meshes, "mesh", CompareMesh);
    CompareList(d, expected.materials, actual.materials, "material", CompareRecord<Material>);
    CompareList(d, expected.animNodes, actual.animNodes, "node", CompareNode);
    return d.text();
}
