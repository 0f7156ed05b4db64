/*
 * Turns a triangle's entry into planes from which its weights, normal and texture coordinates
 * follow at a pixel by a few multiplications. SetUpShading gathers the corner values, from the
 * clipped triangle or from the scene's vertices, builds one plane per corner weight and blends
 * these through Weighted into a plane per value. TangentsOf comes last, and only where a bump map
 * is drawn, since it needs the corners back in scene coordinates.
 */
#include "platform/runtime/core/shade/triangle_setup.h"

#include <cmath>

#include "platform/runtime/core/math/lane_math.h"
#include "platform/runtime/core/shade/view_ray.h"

namespace rt3d {
namespace {

bool Drawn(const FrameLighting& lighting, const MapReference& map) {
    return map.texture >= 0 && !lighting.draft;
}

// The directions in which u and v grow over the triangle through corners
// p, scaled to one unit of each per unit of the other's texture space.
void TangentsOf(const F3 (&p)[3], const float (&u)[3], const float (&v)[3], F3& tangent, F3& bitangent) {
    // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for the directions T and B. The
    // determinant keeps its sign, so both still point along growing u and v where the mapping is
    // mirrored.
    const F3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const float du1 = u[1] - u[0], dv1 = v[1] - v[0], du2 = u[2] - u[0], dv2 = v[2] - v[0];
    const float det = du1 * dv2 - du2 * dv1;
    // The negated test also catches a NaN determinant. Zero tangents leave a bumped normal
    // untilted.
    if (!(std::fabs(det) > 1e-20f)) {
        tangent = bitangent = F3{};
        return;
    }
    tangent = NormalizeOr((e1 * dv2 - e2 * dv1) * (1.0f / det), F3{});
    bitangent = NormalizeOr((e2 * du1 - e1 * du2) * (1.0f / det), F3{});
}

// The plane of the corners' weights times their values.
Plane Weighted(const Plane (&weights)[3], const float (&value)[3]) {
    Plane p;
    for (int k = 0; k < 3; ++k) {
        p.perX += weights[k].perX * value[k];
        p.perY += weights[k].perY * value[k];
        p.constant += weights[k].constant * value[k];
    }
    return p;
}

}  // namespace

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t) {
    t.entry = entry;
    const Corners c = CornersOf(in, entry);
    F3 normal[3];
    float u[3], v[3];
    uint16_t material;
    if ((entry & kClippedEntry) != 0) {
        const ClippedTriangle& clipped = in.bins.Clipped(entry);
        for (int k = 0; k < 3; ++k) {
            normal[k] = clipped.normal[k];
            u[k] = clipped.u[k];
            v[k] = clipped.v[k];
        }
        material = clipped.material;
    } else {
        const uint32_t* index = in.scene.indices.data() + 3 * static_cast<std::size_t>(entry);
        for (int k = 0; k < 3; ++k) {
            const RenderVertex& corner = in.scene.vertices[index[k]];
            normal[k] = corner.normal;
            u[k] = corner.u;
            v[k] = corner.v;
        }
        material = in.scene.materialOf[entry];
    }
    const PreparedMaterial& m = in.scene.materials[material];
    // Points into the scene's materials, so the scene must outlive t.
    t.material = &m;
    t.mapped = false;
    for (const MapReference& map : m.maps) t.mapped = t.mapped || Drawn(in.lighting, map);

    t.x0 = static_cast<float>(c.s[0].x) * kFixedToPixels;
    t.y0 = static_cast<float>(c.s[0].y) * kFixedToPixels;
    const float x1 = static_cast<float>(c.s[1].x) * kFixedToPixels - t.x0;
    const float y1 = static_cast<float>(c.s[1].y) * kFixedToPixels - t.y0;
    const float x2 = static_cast<float>(c.s[2].x) * kFixedToPixels - t.x0;
    const float y2 = static_cast<float>(c.s[2].y) * kFixedToPixels - t.y0;
    // Corner k's weight is the area of the pixel and the other two corners.
    const float perX[3] = {y1 - y2, y2, -y1}, perY[3] = {x2 - x1, -x2, x1}, constant[3] = {x1 * y2 - x2 * y1, 0, 0};
    Plane weights[3];
    // With corners 1 and 2 at (4, 0) and (0, 3) from corner 0, corner 0's weight is 12 - 3x - 4y
    // before scaling: 12 at its own corner, 0 at the other two. The three unscaled weights add up
    // to 12 everywhere, twice the area.
    for (int k = 0; k < 3; ++k) weights[k] = {perX[k] * c.s[k].invW, perY[k] * c.s[k].invW, constant[k] * c.s[k].invW};
    t.weight = Weighted(weights, {1, 1, 1});
    t.normal[0] = Weighted(weights, {normal[0].x, normal[1].x, normal[2].x});
    t.normal[1] = Weighted(weights, {normal[0].y, normal[1].y, normal[2].y});
    t.normal[2] = Weighted(weights, {normal[0].z, normal[1].z, normal[2].z});
    t.u = Weighted(weights, u);
    t.v = Weighted(weights, v);
    t.meanNormal = (normal[0] + normal[1] + normal[2]) * (1.0f / 3);
    t.meanU = (u[0] + u[1] + u[2]) * (1.0f / 3);
    t.meanV = (v[0] + v[1] + v[2]) * (1.0f / 3);
    t.area = constant[0];
    // Without a bump map t keeps whatever tangents it held before, so they must not be read then.
    if (Drawn(in.lighting, m.maps[kBumpMap])) {
        // The corners in scene coordinates, from where they lie on the screen.
        const View& view = in.lighting.view;
        F3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float x = static_cast<float>(c.s[k].x) * kFixedToPixels, y = static_cast<float>(c.s[k].y) * kFixedToPixels;
            // The ray advances one unit along the view, so it is stretched by the depth 1 / invW:
            // an invW of 0.25 puts the corner 4 units deep.
            p[k] = view.position + RayThrough(view, x, y) * (1.0f / c.s[k].invW);
        }
        TangentsOf(p, u, v, t.tangent, t.bitangent);
    }
}

}  // namespace rt3d
