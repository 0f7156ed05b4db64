// Small scenes for the runtime's tests, built straight from the records the
// runtime reads in place. The builder owns every record and array; pointers
// into them stay valid while it lives, and tests may corrupt any field to
// see what the runtime makes of it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "protocol/scene_records.h"

namespace runtime_test {

struct Corner {
    int32_t vertex;
    int32_t uv = -1;      // -1: the face gets no uv indices
    int32_t normal = -1;  // -1: the face gets no normal indices
};

class SceneBuilder {
public:
    SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // A mesh over these positions, appended to the scene's list.
    Mesh& AddMesh(std::vector<Vec3> positions, std::vector<Vec2> uvs = {}, std::vector<Vec3> normals = {});
    // A face of `mesh`; corners of -1 uv (or normal) leave the face without
    // that array.
    Face& AddFace(Mesh& mesh, const std::vector<Corner>& corners, int32_t material = -1);
    // A quad from four positions given counter-clockwise seen from its front.
    Face& AddQuad(Mesh& mesh, int32_t first, int32_t material = -1);
    Material& AddMaterial(Rgb diffuse, bool twoSided = true, const std::string& diffuseMap = "");

    Scene& scene() { return scene_; }

private:
    Scene scene_{};
    std::deque<Mesh> meshes_;
    std::deque<Material> materials_;
    std::deque<std::vector<Vec3>> vec3s_;
    std::deque<std::vector<Vec2>> vec2s_;
    std::deque<std::vector<Face>> faces_;  // one per mesh, in the order of meshes_
    std::deque<std::vector<int32_t>> indices_;
};

// A box from corner `low` to corner `high`, its six faces wound
// counter-clockwise seen from outside, without normals in the file.
Mesh& AddBox(SceneBuilder& b, Vec3 low, Vec3 high, int32_t material);

// A sphere of `rings` x `segments` quads (triangles at the poles, each pole
// one shared vertex), without normals in the file.
Mesh& AddSphere(SceneBuilder& b, Vec3 centre, double radius, int32_t material, int rings = 24, int segments = 48);

}  // namespace runtime_test
