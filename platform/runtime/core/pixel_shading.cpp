/*
 * Turns points on the screen into colours. SetUpShading prepares a triangle: its corner
 * attributes, and for each corner a weight that is a plane over the screen, already multiplied by
 * the corner's invW. ShadeFour evaluates those planes at four points, which may lie on different
 * triangles, and hands the interpolated surface to ShadePoints; it reads what the set-up wrote, so
 * that has to run first. WritePixel combines a pixel's premultiplied samples into its four bytes.
 */
#include "platform/runtime/core/pixel_shading.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <xmmintrin.h>

#include "platform/runtime/core/lane_math.h"

namespace rt3d {
namespace {

// The ray through image point (x, y), one unit long along the view.
F3 RayThrough(const View& view, float x, float y) {
    // Image y grows downwards, hence the minus before `up`. With a focal length of 500, a point
    // 250 to the right of the centre gives -back + 0.5 right.
    return -view.back + view.right * ((x - view.centreX) / view.focal) - view.up * ((y - view.centreY) / view.focal);
}

// A draft frame treats every map as absent, so it also skips the preparation of tangents and map
// coordinates.
bool Drawn(const FrameLighting& lighting, const MapReference& map) {
    return map.texture >= 0 && !lighting.draft;
}

// The directions in which u and v grow over the triangle through corners
// p, scaled to one unit of each per unit of the other's texture space.
void TangentsOf(const F3 (&p)[3], const TriangleShading& t, F3& tangent, F3& bitangent) {
    // Solves e1 = du1 T + dv1 B and e2 = du2 T + dv2 B for T and B. Both are normalised
    // afterwards, so what matters of `det` is mainly its sign, which turns the directions round
    // where the texture is mirrored.
    const F3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const float du1 = t.u[1] - t.u[0], dv1 = t.v[1] - t.v[0], du2 = t.u[2] - t.u[0], dv2 = t.v[2] - t.v[0];
    const float det = du1 * dv2 - du2 * dv1;
    // Written as a negation so that NaN coordinates also end here, with zero vectors, like a
    // triangle whose texture coordinates fall on one line.
    if (!(std::fabs(det) > 1e-20f)) {
        tangent = bitangent = F3{};
        return;
    }
    tangent = NormalizeOr((e1 * dv2 - e2 * dv1) * (1.0f / det), F3{});
    bitangent = NormalizeOr((e2 * du1 - e1 * du2) * (1.0f / det), F3{});
}

}  // namespace

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t) {
    t.entry = entry;
    const Corners c = CornersOf(in, entry);
    uint16_t material;
    // The flag tells where the attributes lie. A clipped triangle carries its own; any other entry
    // is a triangle number, so entry 5 reads indices 15, 16 and 17.
    if ((entry & kClippedEntry) != 0) {
        const ClippedTriangle& clipped = in.bins.Clipped(entry);
        for (int k = 0; k < 3; ++k) {
            t.normal[k] = clipped.normal[k];
            t.u[k] = clipped.u[k];
            t.v[k] = clipped.v[k];
        }
        material = clipped.material;
    } else {
        const uint32_t* index = in.scene.indices.data() + 3 * static_cast<std::size_t>(entry);
        for (int k = 0; k < 3; ++k) {
            const RenderVertex& v = in.scene.vertices[index[k]];
            t.normal[k] = v.normal;
            t.u[k] = v.u;
            t.v[k] = v.v;
        }
        material = in.scene.materialOf[entry];
    }
    const PreparedMaterial& m = in.scene.materials[material];
    t.material = &m;
    t.mapped = false;
    for (const MapReference& map : m.maps) t.mapped = t.mapped || Drawn(in.lighting, map);

    // Positions are taken relative to corner 0, which makes two of the three plane constants 0 and
    // keeps the products small far from the screen's origin.
    t.x0 = static_cast<float>(c.s[0].x) * kFixedToPixels;
    t.y0 = static_cast<float>(c.s[0].y) * kFixedToPixels;
    const float x1 = static_cast<float>(c.s[1].x) * kFixedToPixels - t.x0;
    const float y1 = static_cast<float>(c.s[1].y) * kFixedToPixels - t.y0;
    const float x2 = static_cast<float>(c.s[2].x) * kFixedToPixels - t.x0;
    const float y2 = static_cast<float>(c.s[2].y) * kFixedToPixels - t.y0;
    // Corner k's weight is the area of the pixel and the other two corners.
    const float perX[3] = {y1 - y2, y2, -y1}, perY[3] = {x2 - x1, -x2, x1}, constant[3] = {x1 * y2 - x2 * y1, 0, 0};
    // With the other corners at offsets (4, 0) and (0, 4), the unscaled weights at (1, 1) are 16 -
    // 4 - 4 = 8, 4 and 4, that is 1/2, 1/4 and 1/4 of their sum. The factor invW makes the blend
    // correct in perspective once ShadeFour has divided by the sum.
    for (int k = 0; k < 3; ++k) {
        t.perX[k] = perX[k] * c.s[k].invW;
        t.perY[k] = perY[k] * c.s[k].invW;
        t.constant[k] = constant[k] * c.s[k].invW;
    }
    // Kept without invW, so that ShadeFour can recover the distance from it.
    t.area = constant[0];
    if (Drawn(in.lighting, m.maps[kBumpMap])) {
        // The corners in scene coordinates, from where they lie on the screen.
        const View& view = in.lighting.view;
        F3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float x = static_cast<float>(c.s[k].x) * kFixedToPixels, y = static_cast<float>(c.s[k].y) * kFixedToPixels;
            // 1 / invW is the corner's distance along the view; the ray advances by 1 in that
            // direction, so this multiple of it ends at the corner.
            p[k] = view.position + RayThrough(view, x, y) * (1.0f / c.s[k].invW);
        }
        TangentsOf(p, t, t.tangent, t.bitangent);
    }
}

void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&px)[4], const float (&py)[4],
               Shaded (&out)[4]) {
    const View& view = in.lighting.view;
    // Four points of one triangle, as translucent ones always are, read
    // its set-up once.
    const bool one = t[0] == t[1] && t[0] == t[2] && t[0] == t[3];
    const auto field = [&t, one](auto of) { return one ? _mm_set1_ps(of(*t[0])) : Lanes(t, of); };
    const auto vector = [&t, one](auto of) { return one ? Broadcast(of(*t[0])) : VectorLanes(t, of); };
    const __m128 x = _mm_loadu_ps(px);
    const __m128 y = _mm_loadu_ps(py);
    const __m128 rx = _mm_sub_ps(x, field([](const TriangleShading& s) { return s.x0; }));
    const __m128 ry = _mm_sub_ps(y, field([](const TriangleShading& s) { return s.y0; }));
    __m128 w[3], perX[3], perY[3];
    for (int k = 0; k < 3; ++k) {
        perX[k] = field([k](const TriangleShading& s) { return s.perX[k]; });
        perY[k] = field([k](const TriangleShading& s) { return s.perY[k]; });
        const __m128 constant = field([k](const TriangleShading& s) { return s.constant[k]; });
        w[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(perX[k], rx), _mm_mul_ps(perY[k], ry)), constant);
    }
    const __m128 sum = _mm_add_ps(_mm_add_ps(w[0], w[1]), w[2]);
    // A sum of 0 cannot be divided by, and an infinite or NaN sum minus itself is NaN, which fails
    // the second comparison.
    const __m128 valid = _mm_and_ps(_mm_cmpneq_ps(sum, _mm_setzero_ps()), _mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps()));
    const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), sum);
    // A lane without a usable sum, as from a triangle of no area, takes the plain average of the
    // corners instead of spreading NaN through the shading.
    for (__m128& k : w) k = Select(valid, _mm_mul_ps(k, scale), _mm_set1_ps(1.0f / 3));
    // The weighted sum of one value at the corners.
    auto weighted = [&w](const __m128 (&corner)[3]) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(corner[0], w[0]), _mm_mul_ps(corner[1], w[1])), _mm_mul_ps(corner[2], w[2]));
    };

    // Filled field by field: zeroing the whole record first costs more than
    // the rest of the set-up. What a frame or material does not use (the
    // point without point lights, the map fields without maps) is zero.
    const __m128 none = _mm_setzero_ps();
    SurfacePoints p;
    p.point = p.tangent = p.bitangent = F3x4{none, none, none};
    p.at = MapPoints{none, none, none, none, none, none};
    const F3x4 back = Broadcast(view.back);
    const __m128 across = _mm_div_ps(_mm_sub_ps(x, _mm_set1_ps(view.centreX)), _mm_set1_ps(view.focal));
    const __m128 down = _mm_div_ps(_mm_sub_ps(y, _mm_set1_ps(view.centreY)), _mm_set1_ps(view.focal));
    const F3x4 right = Broadcast(view.right), up = Broadcast(view.up);
    // Only the sign bit is set: xor with it negates a lane, and xor with 0 leaves the lane alone,
    // which the flip of the normal below makes use of.
    const __m128 negative = _mm_set1_ps(-0.0f);
    // The same sum as in RayThrough. It stays unnormalised because the distance further down is
    // measured along the view; only toViewer is brought to unit length.
    const F3x4 ray = {_mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.x, negative), _mm_mul_ps(right.x, across)), _mm_mul_ps(up.x, down)),
                      _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.y, negative), _mm_mul_ps(right.y, across)), _mm_mul_ps(up.y, down)),
                      _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.z, negative), _mm_mul_ps(right.z, across)), _mm_mul_ps(up.z, down))};
    const __m128 rayScale = InverseSqrt4(Dot4(ray, ray));
    p.toViewer = {_mm_mul_ps(_mm_xor_ps(ray.x, negative), rayScale), _mm_mul_ps(_mm_xor_ps(ray.y, negative), rayScale),
                  _mm_mul_ps(_mm_xor_ps(ray.z, negative), rayScale)};

    F3x4 n;
    __m128* axis[3] = {&n.x, &n.y, &n.z};
    for (int a = 0; a < 3; ++a) {
        __m128 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = field([k, a](const TriangleShading& s) { return a == 0 ? s.normal[k].x : a == 1 ? s.normal[k].y : s.normal[k].z; });
        *axis[a] = weighted(c);
    }
    // Opposed corner normals can cancel out in the blend; such a lane takes the direction back
    // along the view.
    n = NormalizeFastOr4(n, back);
    // Turned towards the viewer where it faces away.
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(Dot4(n, p.toViewer), _mm_setzero_ps()), negative);
    p.normal = {_mm_xor_ps(n.x, flip), _mm_xor_ps(n.y, flip), _mm_xor_ps(n.z, flip)};
    if (!in.lighting.points.empty()) {
        // Along the ray by the distance along the view (the weights' sum
        // over the area is 1/w).
        const __m128 area = field([](const TriangleShading& s) { return s.area; });
        // The planes' x and y slopes cancel over the three corners when invW is left out, so the
        // unscaled weights add up to the area everywhere. With an area of 16 and invW 0.5 at all
        // corners, the sum is 8 and the distance 16 / 8 = 2.
        __m128 distance = _mm_and_ps(valid, _mm_div_ps(area, sum));
        // A distance that is not positive and finite becomes 0, which puts the point at the eye
        // rather than at infinity.
        distance = _mm_and_ps(distance, _mm_cmpgt_ps(distance, _mm_setzero_ps()));
        distance = _mm_and_ps(distance, _mm_cmplt_ps(distance, _mm_set1_ps(std::numeric_limits<float>::infinity())));
        const F3x4 eye = Broadcast(view.position);
        p.point = {_mm_add_ps(eye.x, _mm_mul_ps(ray.x, distance)), _mm_add_ps(eye.y, _mm_mul_ps(ray.y, distance)),
                   _mm_add_ps(eye.z, _mm_mul_ps(ray.z, distance))};
    }
    // Lane 0 answers for all four, so the four triangles have to agree on this: a mapped one in
    // another lane would be left with zero coordinates.
    if (t[0]->mapped) {
        p.tangent = vector([](const TriangleShading& s) { return s.tangent; });
        p.bitangent = vector([](const TriangleShading& s) { return s.bitangent; });
        const __m128 u[3] = {field([](const TriangleShading& s) { return s.u[0]; }),
                             field([](const TriangleShading& s) { return s.u[1]; }),
                             field([](const TriangleShading& s) { return s.u[2]; })};
        const __m128 v[3] = {field([](const TriangleShading& s) { return s.v[0]; }),
                             field([](const TriangleShading& s) { return s.v[1]; }),
                             field([](const TriangleShading& s) { return s.v[2]; })};
        p.at.u = weighted(u);
        p.at.v = weighted(v);
        // The derivatives of u = sum(w'k uk) / sum(w'k), with the unscaled
        // weights w'k planes over the screen.
        const __m128 inverse = _mm_and_ps(valid, scale);
        // The quotient rule, with `value` already divided by the sum. In the triangle with offsets
        // (4, 0) and (0, 4), invW 1 and u of 0, 1, 0, the x slopes are -4, 4, 0: `moved` is 4,
        // `perSum` 0 and the sum 16, so u grows by 0.25 a pixel, or 1 over 4 pixels.
        auto slope = [&inverse](const __m128 (&corner)[3], const __m128 (&per)[3], __m128 value) {
            const __m128 perSum = _mm_add_ps(_mm_add_ps(per[0], per[1]), per[2]);
            const __m128 moved = _mm_add_ps(_mm_add_ps(_mm_mul_ps(corner[0], per[0]), _mm_mul_ps(corner[1], per[1])),
                                            _mm_mul_ps(corner[2], per[2]));
            return _mm_mul_ps(_mm_sub_ps(moved, _mm_mul_ps(value, perSum)), inverse);
        };
        p.at.uAcross = slope(u, perX, p.at.u);
        p.at.vAcross = slope(v, perX, p.at.v);
        p.at.uDown = slope(u, perY, p.at.u);
        p.at.vDown = slope(v, perY, p.at.v);
    }
    const PreparedMaterial* const materials[4] = {t[0]->material, t[1]->material, t[2]->material, t[3]->material};
    const ShadedPoints shaded = ShadePoints(in.lighting, materials, in.textures, p);
    // _mm_store_ps requires addresses that are multiples of 16, which the alignment gives to every
    // row.
    alignas(16) float lanes[4][4];
    _mm_store_ps(lanes[0], shaded.colour.x);
    _mm_store_ps(lanes[1], shaded.colour.y);
    _mm_store_ps(lanes[2], shaded.colour.z);
    _mm_store_ps(lanes[3], shaded.alpha);
    // The rows hold one component each, so point k collects column k.
    for (int k = 0; k < 4; ++k) out[k] = {{lanes[0][k], lanes[1][k], lanes[2][k]}, lanes[3][k]};
}

// The colours are already weighted by alpha, so their sum over the alphas' sum is the visible
// colour, undarkened by empty samples. One opaque sample among empty ones keeps its full colour
// and only the alpha drops, to 1 / kSamples.
void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out) {
    Premultiplied sum;
    for (const Premultiplied& s : samples) {
        sum.colour = sum.colour + s.colour;
        sum.alpha += s.alpha;
    }
    // Avoids dividing by 0, and as a negation also sends a NaN alpha to an empty pixel.
    if (!(sum.alpha > 0)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    const F3 colour = sum.colour * (1.0f / sum.alpha);
    // The components go out in reverse, z first, with alpha last.
    out[0] = DisplayByte(colour.z);
    out[1] = DisplayByte(colour.y);
    out[2] = DisplayByte(colour.x);
    // Capped before the half for rounding is added: at most 255.5 then reaches the cast, which
    // cuts it to 255, while a larger sum would not fit the byte.
    out[3] = static_cast<uint8_t>(std::min(sum.alpha * (255.0f / kSamples), 255.0f) + 0.5f);
}

}  // namespace rt3d
