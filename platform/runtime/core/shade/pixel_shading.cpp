#include "platform/runtime/core/shade/pixel_shading.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/core/math/lane_math.h"

namespace rt3d {
namespace {

// The ray through image point (x, y), one unit long along the view: of
// one point (floats) or of four (lanes).
template <typename Value>
auto RayThrough(const View& view, Value x, Value y) {
    const float perPixel = 1.0f / view.focal;
    return -view.back + view.right * ((x - view.centreX) * perPixel) - view.up * ((y - view.centreY) * perPixel);
}

bool Drawn(const FrameLighting& lighting, const MapReference& map) {
    return map.texture >= 0 && !lighting.draft;
}

// The directions in which u and v grow over the triangle through corners
// p, scaled to one unit of each per unit of the other's texture space.
void TangentsOf(const F3 (&p)[3], const float (&u)[3], const float (&v)[3], F3& tangent, F3& bitangent) {
    const F3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const float du1 = u[1] - u[0], dv1 = v[1] - v[0], du2 = u[2] - u[0], dv2 = v[2] - v[0];
    const float det = du1 * dv2 - du2 * dv1;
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

// How far, squared and in radians, the direction of `n` turns when n
// changes by `change`: the part of the change across n, over n's length.
Lanes TurnSquared(const F3x4& n, const F3x4& change) {
    const Lanes length = Dot4(n, n);
    const Lanes along = Dot4(n, change);
    const Lanes across = Dot4(change, change) - along * along / length;
    return Only(length > 1e-30f, Max(across / length, Splat(0)));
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
    if (Drawn(in.lighting, m.maps[kBumpMap])) {
        // The corners in scene coordinates, from where they lie on the screen.
        const View& view = in.lighting.view;
        F3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float x = static_cast<float>(c.s[k].x) * kFixedToPixels, y = static_cast<float>(c.s[k].y) * kFixedToPixels;
            p[k] = view.position + RayThrough(view, x, y) * (1.0f / c.s[k].invW);
        }
        TangentsOf(p, u, v, t.tangent, t.bitangent);
    }
}

void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&px)[4], const float (&py)[4],
               Lanes (&out)[4]) {
    const View& view = in.lighting.view;
    const LaneFields<TriangleShading> lanes(t);
    const Lanes x = Load(px);
    const Lanes y = Load(py);
    const Lanes rx = x - lanes.Scalar([](const TriangleShading& s) { return s.x0; });
    const Lanes ry = y - lanes.Scalar([](const TriangleShading& s) { return s.y0; });
    struct PlaneLanes {
        Lanes perX, perY, value;
    };
    auto plane = [&](auto of) {
        const Lanes perX = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perX; });
        const Lanes perY = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perY; });
        const Lanes constant = lanes.Scalar([&of](const TriangleShading& s) { return of(s).constant; });
        return PlaneLanes{perX, perY, perX * rx + perY * ry + constant};
    };
    const PlaneLanes weight = plane([](const TriangleShading& s) -> const Plane& { return s.weight; });
    const Lanes sum = weight.value;
    const IntLanes valid = (sum != 0.0f) & (sum - sum == 0.0f);
    const Lanes inverse = Only(valid, 1.0f / sum);

    // Filled field by field: zeroing the whole record first costs more than
    // the rest of the set-up. What a frame or material does not use (the
    // point without point lights, the map fields without maps) is zero.
    const Lanes none = Splat(0);
    SurfacePoints p;
    p.point = p.tangent = p.bitangent = F3x4{none, none, none};
    p.at = MapPoints{none, none, none, none, none, none};
    const F3x4 ray = RayThrough(view, x, y);
    p.toViewer = -ray * InverseSqrt4(Dot4(ray, ray));

    // The weighted normal needs no division by the weights' sum: it is
    // made unit length, and turned towards the viewer, either way.
    const PlaneLanes normal[3] = {plane([](const TriangleShading& s) -> const Plane& { return s.normal[0]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[1]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[2]; })};
    F3x4 n = {normal[0].value, normal[1].value, normal[2].value};
    p.normalSpread = Only(valid, TurnSquared(n, {normal[0].perX, normal[1].perX, normal[2].perX}) +
                                     TurnSquared(n, {normal[0].perY, normal[1].perY, normal[2].perY}));
    n = NormalizeFastOr4(Select(valid, n, lanes.Vector([](const TriangleShading& s) { return s.meanNormal; })),
                         Broadcast(view.back));
    p.normal = Select(Dot4(n, p.toViewer) < 0.0f, -n, n);
    if (!in.lighting.points.empty()) {
        // Along the ray by the distance along the view (the weights' sum
        // over the area is 1/w).
        const Lanes area = lanes.Scalar([](const TriangleShading& s) { return s.area; });
        const Lanes distance = area * inverse;
        p.point = Broadcast(view.position) +
                  ray * Only((distance > 0.0f) & (distance < std::numeric_limits<float>::infinity()), distance);
    }
    if (t[0]->mapped) {
        p.tangent = lanes.Vector([](const TriangleShading& s) { return s.tangent; });
        p.bitangent = lanes.Vector([](const TriangleShading& s) { return s.bitangent; });
        // A value is its plane over the weights' sum; its derivatives
        // follow from the quotient rule.
        auto value = [&](const PlaneLanes& q, Lanes mean, Lanes& at, Lanes& perX, Lanes& perY) {
            at = Select(valid, q.value * inverse, mean);
            perX = (q.perX - at * weight.perX) * inverse;
            perY = (q.perY - at * weight.perY) * inverse;
        };
        value(plane([](const TriangleShading& s) -> const Plane& { return s.u; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanU; }), p.at.u, p.at.uAcross, p.at.uDown);
        value(plane([](const TriangleShading& s) -> const Plane& { return s.v; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanV; }), p.at.v, p.at.vAcross, p.at.vDown);
    }
    const PreparedMaterial* const materials[4] = {t[0]->material, t[1]->material, t[2]->material, t[3]->material};
    const ShadedPoints shaded = ShadePoints(in.lighting, materials, in.textures, p);
    out[0] = shaded.colour.x;
    out[1] = shaded.colour.y;
    out[2] = shaded.colour.z;
    out[3] = shaded.alpha;
    Transpose(out[0], out[1], out[2], out[3]);
}

void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out) {
    Premultiplied sum;
    for (const Premultiplied& s : samples) {
        sum.colour = sum.colour + s.colour;
        sum.alpha += s.alpha;
    }
    if (!(sum.alpha > 0)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const F3 colour = sum.colour * (1.0f / sum.alpha);
    out[0] = DisplayByte(colour.z);
    out[1] = DisplayByte(colour.y);
    out[2] = DisplayByte(colour.x);
    out[3] = static_cast<uint8_t>(std::min(sum.alpha * (255.0f / kSamples), 255.0f) + 0.5f);
}

}  // namespace rt3d
