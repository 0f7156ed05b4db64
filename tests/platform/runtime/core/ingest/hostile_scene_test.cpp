// Scenes whose records lie: every case must read nothing out of bounds
// (the sanitizers watch) and draw exactly what the sound part of the scene
// shows.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "protocol/runtime_records.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

constexpr int kSide = 48;

// What the broken triangle should come to.
enum class Expect {
    Skipped,           // drawn as if it were not there
    ComputedNormals,   // drawn as if it had no normal indices
    NoUvs,             // drawn as if it had no uv indices
    DefaultMaterial,   // drawn as if it named no material
};

// A sound quad, and a triangle in front of it with normals, uvs and a
// material, which the cases break.
struct TwoMeshes {
    SceneBuilder b;
    Mesh* broken = nullptr;

    TwoMeshes(bool withTriangle, bool normals, bool uvs, int32_t material) {
        b.AddMaterial({0.9, 0.9, 0.2});
        b.AddMaterial({0.2, 0.4, 0.9});
        b.AddQuad(b.AddMesh({{-2, 1, -2}, {2, 1, -2}, {2, 1, 2}, {-2, 1, 2}}), 0, 0);
        if (!withTriangle) return;
        broken = &b.AddMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {{0, 0}, {1, 0}, {0.5, 1}},
                            {{0.6, -0.8, 0}, {-0.6, -0.8, 0}, {0, -0.6, 0.8}});
        broken->noNormals = 0;
        b.AddFace(*broken, {{0, uvs ? 0 : -1, normals ? 0 : -1}, {1, uvs ? 1 : -1, normals ? 1 : -1},
                            {2, uvs ? 2 : -1, normals ? 2 : -1}},
                  material);
    }
};

Picture Draw(Scene& scene) {
    Session s(&scene, kSide, kSide);
    EXPECT_TRUE(s.loaded());
    s.LookAlongY(8);
    return s.Render(kSide);
}

TEST(HostileScenes, BrokenRecordsDrawOnlyWhatIsSound) {
    struct Case {
        const char* name;
        std::function<void(Mesh&)> breakIt;
        Expect expect;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"vertex index past the end", [](Mesh& m) { m.faces[0].vertexIndices[2] = 3; }, Expect::Skipped},
        {"negative vertex index", [](Mesh& m) { m.faces[0].vertexIndices[0] = -1; }, Expect::Skipped},
        {"huge vertex index", [](Mesh& m) { m.faces[0].vertexIndices[1] = INT_MAX; }, Expect::Skipped},
        {"no vertex array", [](Mesh& m) { m.vertices = nullptr; }, Expect::Skipped},
        {"huge vertex count, no array", [](Mesh& m) { m.vertices = nullptr, m.vertexCount = INT_MAX; }, Expect::Skipped},
        {"negative vertex count", [](Mesh& m) { m.vertexCount = -3; }, Expect::Skipped},
        {"no face array, huge count", [](Mesh& m) { m.faces = nullptr, m.faceCount = INT_MAX; }, Expect::Skipped},
        {"negative face count", [](Mesh& m) { m.faceCount = -1; }, Expect::Skipped},
        {"huge corner count, no indices",
         [](Mesh& m) { m.faces[0].cornerCount = INT_MAX, m.faces[0].vertexIndices = nullptr; }, Expect::Skipped},
        {"two corners", [](Mesh& m) { m.faces[0].cornerCount = 2; }, Expect::Skipped},
        {"negative corner count", [](Mesh& m) { m.faces[0].cornerCount = -4; }, Expect::Skipped},
        {"position not a number", [nan](Mesh& m) { m.vertices[1].y = nan; }, Expect::Skipped},
        {"infinite position", [](Mesh& m) { m.vertices[2].x = HUGE_VAL; }, Expect::Skipped},
        {"position beyond a float", [](Mesh& m) { m.vertices[0].z = -1e300; }, Expect::Skipped},
        {"positions whose box overflows a double",
         [](Mesh& m) { m.vertices[0].x = 1e308, m.vertices[1].x = std::numeric_limits<double>::max(); },
         Expect::Skipped},
        {"hidden mesh", [](Mesh& m) { m.hidden = 1; }, Expect::Skipped},
        {"normal index past the end", [](Mesh& m) { m.faces[0].normalIndices[1] = 3; }, Expect::ComputedNormals},
        {"negative normal index", [](Mesh& m) { m.faces[0].normalIndices[0] = -7; }, Expect::ComputedNormals},
        {"no normal array", [](Mesh& m) { m.normals = nullptr; }, Expect::ComputedNormals},
        {"huge normal count, no array", [](Mesh& m) { m.normals = nullptr, m.normalCount = INT_MAX; }, Expect::ComputedNormals},
        {"normal not a number", [nan](Mesh& m) { m.normals[2].z = nan; }, Expect::ComputedNormals},
        {"normal beyond a float", [](Mesh& m) { m.normals[1].x = 1e300; }, Expect::ComputedNormals},
        {"zero normal", [](Mesh& m) { m.normals[0] = {0, 0, 0}; }, Expect::ComputedNormals},
        {"file said no normals", [](Mesh& m) { m.noNormals = 1; }, Expect::ComputedNormals},
        {"uv index past the end", [](Mesh& m) { m.faces[0].uvIndices[2] = 3; }, Expect::NoUvs},
        {"no uv array", [](Mesh& m) { m.uvs = nullptr; }, Expect::NoUvs},
        {"negative uv count", [](Mesh& m) { m.uvCount = -2; }, Expect::NoUvs},
        {"material past the end", [](Mesh& m) { m.faces[0].materialIndex = 2; }, Expect::DefaultMaterial},
        {"huge material index", [](Mesh& m) { m.faces[0].materialIndex = INT_MAX; }, Expect::DefaultMaterial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMeshes hostile(true, true, true, 1);
        c.breakIt(*hostile.broken);
        TwoMeshes expected(c.expect != Expect::Skipped, c.expect != Expect::ComputedNormals, c.expect != Expect::NoUvs,
                           c.expect == Expect::DefaultMaterial ? -1 : 1);
        const Picture sound = Draw(expected.b.scene());
        EXPECT_EQ(Draw(hostile.b.scene()).bgra, sound.bgra);
    }
}

// The cases above would pass if the triangle never showed at all, or if
// its file normals and material made no difference.
TEST(HostileScenes, TheSoundTriangleShowsInFrontOfTheQuad) {
    TwoMeshes with(true, true, true, 1), without(false, true, true, 1), computed(true, false, true, 1),
        unnamed(true, true, true, -1);
    const Picture a = Draw(with.b.scene());
    EXPECT_NE(a.bgra, Draw(without.b.scene()).bgra);
    EXPECT_NE(a.bgra, Draw(computed.b.scene()).bgra);
    EXPECT_NE(a.bgra, Draw(unnamed.b.scene()).bgra);
    const uint8_t* centre = a.At(kSide / 2, kSide / 2);
    EXPECT_GT(centre[0], centre[2]);  // the triangle's blue over the quad's yellow
}

// The framing camera of a scene that floats can only just hold lies
// beyond them; such a scene, or a camera placed beyond them, must still
// draw, as the camera of no scene or the framing camera does.
TEST(HostileScenes, CamerasBeyondTheFloatsFallBack) {
    SceneBuilder none;
    Session empty(&none.scene(), kSide, kSide);
    const Picture nothing = empty.Render(kSide);

    SceneBuilder farOut;
    farOut.AddFace(farOut.AddMesh({{3e38, 0, 0}, {3e38, 0, 1e37}, {3e38, 1e37, 0}}), {{0}, {1}, {2}});
    Session framed(&farOut.scene(), kSide, kSide);
    ASSERT_TRUE(framed.loaded());
    EXPECT_EQ(framed.Render(kSide).bgra, nothing.bgra);

    TwoMeshes sound(true, true, true, 1);
    Session placed(&sound.b.scene(), kSide, kSide);
    ASSERT_TRUE(placed.loaded());
    const Picture own = placed.Render(kSide);
    CameraRecord c{};
    placed.instance().GetProperty(kPropertyCamera, &c, 0);
    c.viewMatrix[13] = -1e300;
    placed.Set(kPropertyCamera, &c);
    EXPECT_EQ(placed.Render(kSide).bgra, own.bgra);
    EXPECT_NE(own.bgra, nothing.bgra);
}

TEST(HostileScenes, ListsThatLeadBackEndAtTheFirstRecordSeenAgain) {
    TwoMeshes looped(true, true, true, 1), plain(true, true, true, 1);
    looped.broken->next = looped.b.scene().meshes;
    looped.b.scene().materials->next->next = looped.b.scene().materials;
    EXPECT_EQ(Draw(looped.b.scene()).bgra, Draw(plain.b.scene()).bgra);
}

}  // namespace
}  // namespace runtime_test
