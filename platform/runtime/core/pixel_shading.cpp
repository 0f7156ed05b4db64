/*
 * Computes the colour of pixels already assigned to a triangle and writes it as blue, green, red
 * and an opaque fourth byte. SetUpShading does the work that is the same across a triangle: it
 * gathers corner attributes and material and expresses the perspective weights as linear functions
 * of screen position. ShadePixel evaluates them at one pixel centre and leaves the lighting to
 * ShadePoint. ShadeFour handles four neighbouring pixels of a row with SSE and does its own
 * lighting, for the cases FourAtOnce admits. Set-up must come before either shading call.
 */
#include "platform/runtime/core/pixel_shading.h"

#include <cmath>

#include <xmmintrin.h>

namespace rt3d {
namespace {

// The negated test also sends NaN to 0. Both limits come before the cast, which is undefined for
// values a byte cannot hold. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

}  // namespace

// The result keeps pointers into the scene's materials and the textures, so neither list may be
// reallocated while it is in use.
void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t) {
    t.entry = entry;
    const Corners c = CornersOf(in, entry);
    uint16_t material;
    // Clipping creates new corners, so a piece carries its own attributes instead of indexing the
    // scene's vertices.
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
    t.material = &in.scene.materials[material];
    t.map = t.material->texture >= 0 ? &in.textures[static_cast<std::size_t>(t.material->texture)] : nullptr;

    // Everything below is relative to corner 0, which keeps the products small and the float
    // rounding low far from the image's origin.
    t.x0 = static_cast<float>(c.s[0].x) * kFixedToPixels;
    t.y0 = static_cast<float>(c.s[0].y) * kFixedToPixels;
    const float x1 = static_cast<float>(c.s[1].x) * kFixedToPixels - t.x0;
    const float y1 = static_cast<float>(c.s[1].y) * kFixedToPixels - t.y0;
    const float x2 = static_cast<float>(c.s[2].x) * kFixedToPixels - t.x0;
    const float y2 = static_cast<float>(c.s[2].y) * kFixedToPixels - t.y0;
    // Corner k's weight is the area of the pixel and the other two corners.
    const float perX[3] = {y1 - y2, y2, -y1}, perY[3] = {x2 - x1, -x2, x1}, constant[3] = {x1 * y2 - x2 * y1, 0, 0};
    // Scaling by 1/w makes the interpolation perspective-correct once the weights are divided by
    // their sum. Halfway between corners with invW 0.5 and 0.25 the weights become 2/3 and 1/3,
    // favouring the nearer corner.
    for (int k = 0; k < 3; ++k) {
        t.perX[k] = perX[k] * c.s[k].invW;
        t.perY[k] = perY[k] * c.s[k].invW;
        t.constant[k] = constant[k] * c.s[k].invW;
    }
    // Twice the signed area, left without the 1/w factor so that area over the weights' sum yields
    // the distance. At corner 0 with invW 0.25 the sum is area * 0.25, giving 4.
    t.area = constant[0];
    t.back = DoubleArea(c.s[0], c.s[1], c.s[2]) > 0;
}

void ShadePixel(const TileInputs& in, const TriangleShading& t, int px, int py, uint8_t* out) {
    const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
    const float rx = x - t.x0, ry = y - t.y0;
    float w[3];
    for (int k = 0; k < 3; ++k) w[k] = t.perX[k] * rx + t.perY[k] * ry + t.constant[k];
    const float sum = w[0] + w[1] + w[2];
    // Triangles facing the camera have negative weights and a negative sum, so the division makes
    // the weights positive. A zero or non-finite sum falls back to equal weights.
    if (sum != 0 && std::isfinite(sum)) {
        const float scale = 1.0f / sum;
        for (float& k : w) k *= scale;
    } else {
        w[0] = w[1] = w[2] = 1.0f / 3;
    }
    const View& view = in.lighting.view;
    // Corner normals can cancel out when blended; the direction back towards the camera then
    // stands in.
    F3 normal = NormalizeFastOr(t.normal[0] * w[0] + t.normal[1] * w[1] + t.normal[2] * w[2], view.back);
    // Seen from behind, the surface is lit on the side the viewer sees.
    if (t.back) normal = -normal;
    const float u = t.u[0] * w[0] + t.u[1] * w[1] + t.u[2] * w[2];
    const float v = t.v[0] * w[0] + t.v[1] * w[1] + t.v[2] * w[2];

    // The ray through the pixel, one unit long along the view, and the
    // distance along the view (the weights' sum over the area is 1/w).
    const F3 ray = -view.back + view.right * ((x - view.centreX) / view.focal) - view.up * ((y - view.centreY) / view.focal);
    // The surface point is worked out only when there are point lights; otherwise the camera
    // position is passed on.
    F3 point = view.position;
    if (!in.lighting.points.empty()) {
        const float distance = sum != 0 ? t.area / sum : 0.0f;
        point = point + ray * (std::isfinite(distance) && distance > 0 ? distance : 0.0f);
    }
    // The ray has length one only along the view axis, so it is longer off centre and needs
    // normalizing.
    const F3 toViewer = -ray * InverseSqrt(Dot(ray, ray));
    const F3 colour = ShadePoint(in.lighting, *t.material, t.map, normal, toViewer, point, u, v);
    out[0] = ToByte(colour.z);
    out[1] = ToByte(colour.y);
    out[2] = ToByte(colour.x);
    out[3] = 255;
}

// ShadeFour has no code for unlit scenes, point lights or map lookups. In draft mode mapped
// materials are let through and drawn in their plain diffuse colour.
bool FourAtOnce(const FrameLighting& lighting, const PreparedMaterial& material) {
    return lighting.lit && lighting.points.empty() && (material.texture < 0 || lighting.draft);
}

namespace {

// Four lanes of one field of four set-ups.
template <typename Field>
__m128 Lanes(const TriangleShading* const (&t)[4], Field field) {
    // The first set-up lands in the lowest lane, matching the pixel order px to px + 3 and the
    // order of the output bytes.
    return _mm_setr_ps(field(*t[0]), field(*t[1]), field(*t[2]), field(*t[3]));
}

// Each mask lane must be all ones or all zeros, as the SSE comparisons produce.
__m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

// InverseSqrt, four at once: the same estimate and Newton step.
__m128 InverseSqrt4(__m128 x) {
    // The hardware estimate is good to about 12 bits and the Newton step refines it. For x = 0 the
    // estimate is infinite and the step yields NaN, so callers must mask lanes that may be zero.
    const __m128 r = _mm_rsqrt_ps(x);
    return _mm_mul_ps(r, _mm_sub_ps(_mm_set1_ps(1.5f), _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), x), r), r)));
}

struct F3x4 {
    __m128 x, y, z;
};

__m128 Dot4(const F3x4& a, const F3x4& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

F3x4 Broadcast(F3 v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

// ToByte, four at once.
__m128i Bytes4(__m128 v) {
    // Lanes that are NaN or too large convert to a meaningless integer. The masks discard it: NaN
    // fails both comparisons and gives 0, and anything from 1 upwards gives 255.
    const __m128i scaled = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
    const __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(1.0f)));
    const __m128i inRange = _mm_andnot_si128(full, _mm_and_si128(positive, scaled));
    return _mm_or_si128(inRange, _mm_and_si128(full, _mm_set1_epi32(255)));
}

}  // namespace

// Call only where FourAtOnce holds. The four set-ups may belong to different triangles but must
// share one material, because only the first lane's is read. Writes 16 bytes.
void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], int px, int py, uint8_t* out) {
    const View& view = in.lighting.view;
    const FrameLighting& frame = in.lighting;
    const PreparedMaterial& m = *t[0]->material;
    const __m128 x = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(px, px + 1, px + 2, px + 3)), _mm_set1_ps(0.5f));
    const __m128 y = _mm_set1_ps(static_cast<float>(py) + 0.5f);
    const __m128 rx = _mm_sub_ps(x, Lanes(t, [](const TriangleShading& s) { return s.x0; }));
    const __m128 ry = _mm_sub_ps(y, Lanes(t, [](const TriangleShading& s) { return s.y0; }));
    __m128 w[3];
    for (int k = 0; k < 3; ++k) {
        const __m128 perX = Lanes(t, [k](const TriangleShading& s) { return s.perX[k]; });
        const __m128 perY = Lanes(t, [k](const TriangleShading& s) { return s.perY[k]; });
        const __m128 constant = Lanes(t, [k](const TriangleShading& s) { return s.constant[k]; });
        w[k] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(perX, rx), _mm_mul_ps(perY, ry)), constant);
    }
    const __m128 sum = _mm_add_ps(_mm_add_ps(w[0], w[1]), w[2]);
    // sum - sum is 0 for finite values and NaN otherwise, so this is the lane-wise form of
    // ShadePixel's test. The division below still runs in every lane; Select drops the bad
    // results.
    const __m128 valid = _mm_and_ps(_mm_cmpneq_ps(sum, _mm_setzero_ps()), _mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps()));
    const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), sum);
    for (__m128& k : w) k = Select(valid, _mm_mul_ps(k, scale), _mm_set1_ps(1.0f / 3));

    F3x4 n;
    __m128* axis[3] = {&n.x, &n.y, &n.z};
    for (int a = 0; a < 3; ++a) {
        __m128 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = Lanes(t, [k, a](const TriangleShading& s) { return a == 0 ? s.normal[k].x : a == 1 ? s.normal[k].y : s.normal[k].z; });
        *axis[a] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], w[0]), _mm_mul_ps(c[1], w[1])), _mm_mul_ps(c[2], w[2]));
    }
    const __m128 squared = Dot4(n, n);
    // Rejects squared lengths near zero, overflowing or NaN, for which the inverse root would be
    // useless.
    const __m128 usable = _mm_and_ps(_mm_cmpgt_ps(squared, _mm_set1_ps(1e-30f)), _mm_cmplt_ps(squared, _mm_set1_ps(1e30f)));
    const __m128 inverse = InverseSqrt4(squared);
    const F3x4 back = Broadcast(view.back);
    // Holds only the sign bit in lanes seen from behind, so the xor negates the normal there and
    // leaves the others unchanged.
    const __m128 flip = _mm_and_ps(Lanes(t, [](const TriangleShading& s) { return s.back ? -0.0f : 0.0f; }), _mm_set1_ps(-0.0f));
    n.x = _mm_xor_ps(Select(usable, _mm_mul_ps(n.x, inverse), back.x), flip);
    n.y = _mm_xor_ps(Select(usable, _mm_mul_ps(n.y, inverse), back.y), flip);
    n.z = _mm_xor_ps(Select(usable, _mm_mul_ps(n.z, inverse), back.z), flip);

    const __m128 across = _mm_div_ps(_mm_sub_ps(x, _mm_set1_ps(view.centreX)), _mm_set1_ps(view.focal));
    const __m128 down = _mm_div_ps(_mm_sub_ps(y, _mm_set1_ps(view.centreY)), _mm_set1_ps(view.focal));
    const F3x4 right = Broadcast(view.right), up = Broadcast(view.up);
    const F3x4 ray = {_mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.x, _mm_set1_ps(-0.0f)), _mm_mul_ps(right.x, across)), _mm_mul_ps(up.x, down)),
                      _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.y, _mm_set1_ps(-0.0f)), _mm_mul_ps(right.y, across)), _mm_mul_ps(up.y, down)),
                      _mm_sub_ps(_mm_add_ps(_mm_xor_ps(back.z, _mm_set1_ps(-0.0f)), _mm_mul_ps(right.z, across)), _mm_mul_ps(up.z, down))};
    const __m128 rayScale = InverseSqrt4(Dot4(ray, ray));
    const F3x4 toViewer = {_mm_mul_ps(_mm_xor_ps(ray.x, _mm_set1_ps(-0.0f)), rayScale),
                           _mm_mul_ps(_mm_xor_ps(ray.y, _mm_set1_ps(-0.0f)), rayScale),
                           _mm_mul_ps(_mm_xor_ps(ray.z, _mm_set1_ps(-0.0f)), rayScale)};

    const F3x4 base = Broadcast(m.diffuse), specular = Broadcast(m.specular);
    // Emission and ambient light are the same for all four pixels, so they are computed once as
    // scalars.
    F3x4 colour = {_mm_set1_ps(m.emissive.x + m.ambient.x * frame.ambient),
                   _mm_set1_ps(m.emissive.y + m.ambient.y * frame.ambient),
                   _mm_set1_ps(m.emissive.z + m.ambient.z * frame.ambient)};
    const bool highlights = !frame.draft && frame.specular > 0;
    for (const DirectionalLight& l : frame.directional) {
        const F3x4 towards = Broadcast(l.towards), color = Broadcast(l.color);
        const __m128 diffuse = Dot4(n, towards);
        const __m128 lit = _mm_cmpgt_ps(diffuse, _mm_setzero_ps());
        // A light behind all four surfaces adds nothing. If only some lanes are lit, the others
        // are masked out at the end of the loop.
        if (_mm_movemask_ps(lit) == 0) continue;
        F3x4 term = {_mm_mul_ps(base.x, diffuse), _mm_mul_ps(base.y, diffuse), _mm_mul_ps(base.z, diffuse)};
        if (highlights) {
            const F3x4 halfway = {_mm_add_ps(towards.x, toViewer.x), _mm_add_ps(towards.y, toViewer.y),
                                  _mm_add_ps(towards.z, toViewer.z)};
            // Despite the name this is the squared length. It approaches zero when the light is
            // directly opposite the viewer, and the cosine is then taken as 0.
            const __m128 length = Dot4(halfway, halfway);
            const __m128 facing = Select(_mm_cmpgt_ps(length, _mm_set1_ps(1e-30f)),
                                         _mm_mul_ps(Dot4(n, halfway), InverseSqrt4(length)), _mm_setzero_ps());
            // Lanes at or below the material's floor get no highlight, which spares them the
            // costly power.
            const __m128 shines = _mm_and_ps(lit, _mm_cmpgt_ps(facing, _mm_set1_ps(m.highlightFloor)));
            const int lanes = _mm_movemask_ps(shines);
            if (lanes != 0) {
                alignas(16) float cosine[4], power[4];
                _mm_store_ps(cosine, facing);
                // SSE has no power function, so this goes lane by lane. A mask of 5 (binary 0101)
                // computes lanes 0 and 2 and leaves 0 in the others.
                for (int k = 0; k < 4; ++k) power[k] = (lanes >> k & 1) != 0 ? frame.specular * std::pow(cosine[k], m.exponent) : 0.0f;
                const __m128 p = _mm_load_ps(power);
                term.x = Select(shines, _mm_add_ps(term.x, _mm_mul_ps(specular.x, p)), term.x);
                term.y = Select(shines, _mm_add_ps(term.y, _mm_mul_ps(specular.y, p)), term.y);
                term.z = Select(shines, _mm_add_ps(term.z, _mm_mul_ps(specular.z, p)), term.z);
            }
        }
        // Unlit lanes hold a negative diffuse term, which would darken the pixel if it were added.
        colour.x = Select(lit, _mm_add_ps(colour.x, _mm_mul_ps(term.x, color.x)), colour.x);
        colour.y = Select(lit, _mm_add_ps(colour.y, _mm_mul_ps(term.y, color.y)), colour.y);
        colour.z = Select(lit, _mm_add_ps(colour.z, _mm_mul_ps(term.z, color.z)), colour.z);
    }
    // Exposure scales the finished sum, before the clamp to bytes, so bright lights are not cut
    // off one by one.
    const __m128 exposure = _mm_set1_ps(frame.exposure);
    alignas(16) int32_t red[4], green[4], blue[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(red), Bytes4(_mm_mul_ps(colour.x, exposure)));
    _mm_store_si128(reinterpret_cast<__m128i*>(green), Bytes4(_mm_mul_ps(colour.y, exposure)));
    _mm_store_si128(reinterpret_cast<__m128i*>(blue), Bytes4(_mm_mul_ps(colour.z, exposure)));
    for (int k = 0; k < 4; ++k) {
        out[4 * k] = static_cast<uint8_t>(blue[k]);
        out[4 * k + 1] = static_cast<uint8_t>(green[k]);
        out[4 * k + 2] = static_cast<uint8_t>(red[k]);
        out[4 * k + 3] = 255;
    }
}

}  // namespace rt3d
