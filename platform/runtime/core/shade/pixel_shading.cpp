#include "platform/runtime/core/shade/pixel_shading.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <xmmintrin.h>

#include "platform/runtime/core/math/lane_math.h"

namespace rt3d {
namespace {

// The ray through image point (x, y), one unit long along the view.
F3 RayThrough(const View& view, float x, float y) {
    return -view.back + view.right * ((x - view.centreX) / view.focal) - view.up * ((y - view.centreY) / view.focal);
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
__m128 TurnSquared(const F3x4& n, const F3x4& change) {
    const __m128 length = Dot4(n, n);
    const __m128 along = Dot4(n, change);
    const __m128 across = _mm_sub_ps(Dot4(change, change), _mm_div_ps(_mm_mul_ps(along, along), length));
    const __m128 usable = _mm_cmpgt_ps(length, _mm_set1_ps(1e-30f));
    return _mm_and_ps(usable, _mm_max_ps(_mm_div_ps(across, length), _mm_setzero_ps()));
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
               __m128 (&out)[4]) {
    const View& view = in.lighting.view;
    const LaneFields<TriangleShading> lanes(t);
    const __m128 x = _mm_loadu_ps(px);
    const __m128 y = _mm_loadu_ps(py);
    const __m128 rx = _mm_sub_ps(x, lanes.Scalar([](const TriangleShading& s) { return s.x0; }));
    const __m128 ry = _mm_sub_ps(y, lanes.Scalar([](const TriangleShading& s) { return s.y0; }));
    struct PlaneLanes {
        __m128 perX, perY, value;
    };
    auto plane = [&](auto of) {
        const __m128 perX = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perX; });
        const __m128 perY = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perY; });
        const __m128 constant = lanes.Scalar([&of](const TriangleShading& s) { return of(s).constant; });
        return PlaneLanes{perX, perY, _mm_add_ps(_mm_add_ps(_mm_mul_ps(perX, rx), _mm_mul_ps(perY, ry)), constant)};
    };
    const PlaneLanes weight = plane([](const TriangleShading& s) -> const Plane& { return s.weight; });
    const __m128 sum = weight.value;
    const __m128 valid = _mm_and_ps(_mm_cmpneq_ps(sum, _mm_setzero_ps()), _mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps()));
    const __m128 inverse = _mm_and_ps(valid, _mm_div_ps(_mm_set1_ps(1.0f), sum));

    // Filled field by field: zeroing the whole record first costs more than
    // the rest of the set-up. What a frame or material does not use (the
    // point without point lights, the map fields without maps) is zero.
    const __m128 none = _mm_setzero_ps();
    SurfacePoints p;
    p.point = p.tangent = p.bitangent = F3x4{none, none, none};
    p.at = MapPoints{none, none, none, none, none, none};
    const F3x4 back = Broadcast(view.back);
    const __m128 focal = _mm_set1_ps(1.0f / view.focal);
    const __m128 across = _mm_mul_ps(_mm_sub_ps(x, _mm_set1_ps(view.centreX)), focal);
    const __m128 down = _mm_mul_ps(_mm_sub_ps(y, _mm_set1_ps(view.centreY)), focal);
    const F3x4 right = Broadcast(view.right), up = Broadcast(view.up);
    const __m128 negative = _mm_set1_ps(-0.0f);
    const F3x4 ray = {
        _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.x, negative), _mm_mul_ps(right.x, across)), _mm_mul_ps(up.x, down)),
        _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.y, negative), _mm_mul_ps(right.y, across)), _mm_mul_ps(up.y, down)),
        _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.z, negative), _mm_mul_ps(right.z, across)), _mm_mul_ps(up.z, down))};
    const __m128 rayScale = InverseSqrt4(Dot4(ray, ray));
    p.toViewer = {_mm_mul_ps(_mm_xor_ps(ray.x, negative), rayScale), _mm_mul_ps(_mm_xor_ps(ray.y, negative), rayScale),
                  _mm_mul_ps(_mm_xor_ps(ray.z, negative), rayScale)};

    // The weighted normal needs no division by the weights' sum: it is
    // made unit length, and turned towards the viewer, either way.
    const PlaneLanes normal[3] = {plane([](const TriangleShading& s) -> const Plane& { return s.normal[0]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[1]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[2]; })};
    F3x4 n = {normal[0].value, normal[1].value, normal[2].value};
    p.normalSpread = _mm_and_ps(valid, _mm_add_ps(TurnSquared(n, {normal[0].perX, normal[1].perX, normal[2].perX}),
                                                  TurnSquared(n, {normal[0].perY, normal[1].perY, normal[2].perY})));
    n = NormalizeFastOr4(Select(valid, n, lanes.Vector([](const TriangleShading& s) { return s.meanNormal; })), back);
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(Dot4(n, p.toViewer), _mm_setzero_ps()), negative);
    p.normal = {_mm_xor_ps(n.x, flip), _mm_xor_ps(n.y, flip), _mm_xor_ps(n.z, flip)};
    if (!in.lighting.points.empty()) {
        // Along the ray by the distance along the view (the weights' sum
        // over the area is 1/w).
        const __m128 area = lanes.Scalar([](const TriangleShading& s) { return s.area; });
        __m128 distance = _mm_mul_ps(area, inverse);
        distance = _mm_and_ps(distance, _mm_cmpgt_ps(distance, _mm_setzero_ps()));
        distance = _mm_and_ps(distance, _mm_cmplt_ps(distance, _mm_set1_ps(std::numeric_limits<float>::infinity())));
        const F3x4 eye = Broadcast(view.position);
        p.point = {_mm_add_ps(eye.x, _mm_mul_ps(ray.x, distance)), _mm_add_ps(eye.y, _mm_mul_ps(ray.y, distance)),
                   _mm_add_ps(eye.z, _mm_mul_ps(ray.z, distance))};
    }
    if (t[0]->mapped) {
        p.tangent = lanes.Vector([](const TriangleShading& s) { return s.tangent; });
        p.bitangent = lanes.Vector([](const TriangleShading& s) { return s.bitangent; });
        // A value is its plane over the weights' sum; its derivatives
        // follow from the quotient rule.
        auto value = [&](const PlaneLanes& q, __m128 mean, __m128& at, __m128& perX, __m128& perY) {
            at = Select(valid, _mm_mul_ps(q.value, inverse), mean);
            perX = _mm_mul_ps(_mm_sub_ps(q.perX, _mm_mul_ps(at, weight.perX)), inverse);
            perY = _mm_mul_ps(_mm_sub_ps(q.perY, _mm_mul_ps(at, weight.perY)), inverse);
        };
        value(plane([](const TriangleShading& s) -> const Plane& { return s.u; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanU; }), p.at.u, p.at.uAcross, p.at.uDown);
        value(plane([](const TriangleShading& s) -> const Plane& { return s.v; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanV; }), p.at.v, p.at.vAcross, p.at.vDown);
    }
    const PreparedMaterial* const materials[4] = {t[0]->material, t[1]->material, t[2]->material, t[3]->material};
    const ShadedPoints shaded = ShadePoints(in.lighting, materials, in.textures, p);
    __m128 red = shaded.colour.x, green = shaded.colour.y, blue = shaded.colour.z, alpha = shaded.alpha;
    _MM_TRANSPOSE4_PS(red, green, blue, alpha);
    out[0] = red;
    out[1] = green;
    out[2] = blue;
    out[3] = alpha;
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
