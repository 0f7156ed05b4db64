#include "platform/runtime/core/pixel_shading.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

namespace rt3d {
namespace {

// The ray through image point (x, y), one unit long along the view.
F3 RayThrough(const View& view, float x, float y) {
    return -view.back + view.right * ((x - view.centreX) / view.focal) - view.up * ((y - view.centreY) / view.focal);
}

// The triangle's perspective-correct weights at (x, y); answers their sum
// before they were scaled to add up to 1.
float WeightsAt(const TriangleShading& t, float x, float y, float (&w)[3]) {
    const float rx = x - t.x0, ry = y - t.y0;
    for (int k = 0; k < 3; ++k) w[k] = t.perX[k] * rx + t.perY[k] * ry + t.constant[k];
    const float sum = w[0] + w[1] + w[2];
    if (sum != 0 && std::isfinite(sum)) {
        const float scale = 1.0f / sum;
        for (float& k : w) k *= scale;
    } else {
        w[0] = w[1] = w[2] = 1.0f / 3;
    }
    return sum;
}

bool Drawn(const FrameLighting& lighting, const MapReference& map) {
    return map.texture >= 0 && !lighting.draft;
}

// The directions in which u and v grow over the triangle through corners
// p, scaled to one unit of each per unit of the other's texture space.
void TangentsOf(const F3 (&p)[3], const TriangleShading& t, F3& tangent, F3& bitangent) {
    const F3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const float du1 = t.u[1] - t.u[0], dv1 = t.v[1] - t.v[0], du2 = t.u[2] - t.u[0], dv2 = t.v[2] - t.v[0];
    const float det = du1 * dv2 - du2 * dv1;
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

    t.x0 = static_cast<float>(c.s[0].x) * kFixedToPixels;
    t.y0 = static_cast<float>(c.s[0].y) * kFixedToPixels;
    const float x1 = static_cast<float>(c.s[1].x) * kFixedToPixels - t.x0;
    const float y1 = static_cast<float>(c.s[1].y) * kFixedToPixels - t.y0;
    const float x2 = static_cast<float>(c.s[2].x) * kFixedToPixels - t.x0;
    const float y2 = static_cast<float>(c.s[2].y) * kFixedToPixels - t.y0;
    // Corner k's weight is the area of the pixel and the other two corners.
    const float perX[3] = {y1 - y2, y2, -y1}, perY[3] = {x2 - x1, -x2, x1}, constant[3] = {x1 * y2 - x2 * y1, 0, 0};
    for (int k = 0; k < 3; ++k) {
        t.perX[k] = perX[k] * c.s[k].invW;
        t.perY[k] = perY[k] * c.s[k].invW;
        t.constant[k] = constant[k] * c.s[k].invW;
    }
    t.area = constant[0];
    if (Drawn(in.lighting, m.maps[kBumpMap])) {
        // The corners in scene coordinates, from where they lie on the screen.
        const View& view = in.lighting.view;
        F3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float x = static_cast<float>(c.s[k].x) * kFixedToPixels, y = static_cast<float>(c.s[k].y) * kFixedToPixels;
            p[k] = view.position + RayThrough(view, x, y) * (1.0f / c.s[k].invW);
        }
        TangentsOf(p, t, t.tangent, t.bitangent);
    }
}

Shaded ShadeAt(const TileInputs& in, const TriangleShading& t, float x, float y) {
    float w[3];
    const float sum = WeightsAt(t, x, y, w);
    const View& view = in.lighting.view;
    SurfacePoint p;
    // The ray through the point, one unit long along the view, and the
    // distance along the view (the weights' sum over the area is 1/w).
    const F3 ray = RayThrough(view, x, y);
    p.toViewer = -ray * InverseSqrt(Dot(ray, ray));
    p.normal = NormalizeFastOr(t.normal[0] * w[0] + t.normal[1] * w[1] + t.normal[2] * w[2], view.back);
    // Both sides of a surface are lit: the normal turns towards the viewer.
    if (Dot(p.normal, p.toViewer) < 0) p.normal = -p.normal;
    p.tangent = t.tangent;
    p.bitangent = t.bitangent;
    p.at.u = t.u[0] * w[0] + t.u[1] * w[1] + t.u[2] * w[2];
    p.at.v = t.v[0] * w[0] + t.v[1] * w[1] + t.v[2] * w[2];
    if (t.mapped) {
        // The derivatives of u = sum(w'k uk) / sum(w'k), with the unscaled
        // weights w'k planes over the screen.
        const float perX = t.perX[0] + t.perX[1] + t.perX[2], perY = t.perY[0] + t.perY[1] + t.perY[2];
        const float inverse = sum != 0 && std::isfinite(sum) ? 1.0f / sum : 0.0f;
        p.at.uAcross = (t.u[0] * t.perX[0] + t.u[1] * t.perX[1] + t.u[2] * t.perX[2] - p.at.u * perX) * inverse;
        p.at.vAcross = (t.v[0] * t.perX[0] + t.v[1] * t.perX[1] + t.v[2] * t.perX[2] - p.at.v * perX) * inverse;
        p.at.uDown = (t.u[0] * t.perY[0] + t.u[1] * t.perY[1] + t.u[2] * t.perY[2] - p.at.u * perY) * inverse;
        p.at.vDown = (t.v[0] * t.perY[0] + t.v[1] * t.perY[1] + t.v[2] * t.perY[2] - p.at.v * perY) * inverse;
    }
    p.point = view.position;
    if (!in.lighting.points.empty()) {
        const float distance = sum != 0 ? t.area / sum : 0.0f;
        p.point = p.point + ray * (std::isfinite(distance) && distance > 0 ? distance : 0.0f);
    }
    return ShadePoint(in.lighting, *t.material, in.textures, p);
}

bool FourAtOnce(const FrameLighting& lighting, const TriangleShading& t) {
    return lighting.lit && lighting.points.empty() && !t.mapped;
}

namespace {

// Four lanes of one field of four set-ups.
template <typename Field>
__m128 Lanes(const TriangleShading* const (&t)[4], Field field) {
    return _mm_setr_ps(field(*t[0]), field(*t[1]), field(*t[2]), field(*t[3]));
}

__m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

// InverseSqrt, four at once: the same estimate and Newton step.
__m128 InverseSqrt4(__m128 x) {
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

}  // namespace

void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&px)[4], const float (&py)[4],
               F3 (&out)[4]) {
    const View& view = in.lighting.view;
    const FrameLighting& frame = in.lighting;
    const __m128 x = _mm_loadu_ps(px);
    const __m128 y = _mm_loadu_ps(py);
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
    const __m128 valid = _mm_and_ps(_mm_cmpneq_ps(sum, _mm_setzero_ps()), _mm_cmpeq_ps(_mm_sub_ps(sum, sum), _mm_setzero_ps()));
    const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), sum);
    for (__m128& k : w) k = Select(valid, _mm_mul_ps(k, scale), _mm_set1_ps(1.0f / 3));

    const F3x4 back = Broadcast(view.back);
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

    F3x4 n;
    __m128* axis[3] = {&n.x, &n.y, &n.z};
    for (int a = 0; a < 3; ++a) {
        __m128 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = Lanes(t, [k, a](const TriangleShading& s) { return a == 0 ? s.normal[k].x : a == 1 ? s.normal[k].y : s.normal[k].z; });
        *axis[a] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], w[0]), _mm_mul_ps(c[1], w[1])), _mm_mul_ps(c[2], w[2]));
    }
    const __m128 squared = Dot4(n, n);
    const __m128 usable = _mm_and_ps(_mm_cmpgt_ps(squared, _mm_set1_ps(1e-30f)), _mm_cmplt_ps(squared, _mm_set1_ps(1e30f)));
    const __m128 inverse = InverseSqrt4(squared);
    n.x = Select(usable, _mm_mul_ps(n.x, inverse), back.x);
    n.y = Select(usable, _mm_mul_ps(n.y, inverse), back.y);
    n.z = Select(usable, _mm_mul_ps(n.z, inverse), back.z);
    // Turned towards the viewer where it faces away.
    const __m128 flip = _mm_and_ps(_mm_cmplt_ps(Dot4(n, toViewer), _mm_setzero_ps()), _mm_set1_ps(-0.0f));
    n.x = _mm_xor_ps(n.x, flip);
    n.y = _mm_xor_ps(n.y, flip);
    n.z = _mm_xor_ps(n.z, flip);

    F3x4 diffuse = Broadcast(F3{}), highlight = Broadcast(F3{});
    const bool highlights = !frame.draft && frame.specular > 0;
    for (const DirectionalLight& l : frame.directional) {
        const F3x4 towards = Broadcast(l.towards), color = Broadcast(l.color);
        const __m128 cosine = Dot4(n, towards);
        const __m128 lit = _mm_cmpgt_ps(cosine, _mm_setzero_ps());
        if (_mm_movemask_ps(lit) == 0) continue;
        const __m128 litCosine = _mm_and_ps(lit, cosine);
        diffuse.x = _mm_add_ps(diffuse.x, _mm_mul_ps(color.x, litCosine));
        diffuse.y = _mm_add_ps(diffuse.y, _mm_mul_ps(color.y, litCosine));
        diffuse.z = _mm_add_ps(diffuse.z, _mm_mul_ps(color.z, litCosine));
        if (!highlights) continue;
        const F3x4 halfway = {_mm_add_ps(towards.x, toViewer.x), _mm_add_ps(towards.y, toViewer.y),
                              _mm_add_ps(towards.z, toViewer.z)};
        const __m128 length = Dot4(halfway, halfway);
        const __m128 facing = Select(_mm_cmpgt_ps(length, _mm_set1_ps(1e-30f)),
                                     _mm_mul_ps(Dot4(n, halfway), InverseSqrt4(length)), _mm_setzero_ps());
        const __m128 floor = Lanes(t, [](const TriangleShading& s) { return s.material->highlightFloor; });
        const __m128 shines = _mm_and_ps(lit, _mm_cmpgt_ps(facing, floor));
        const int lanes = _mm_movemask_ps(shines);
        if (lanes == 0) continue;
        float cosines[4], facings[4], power[4];
        _mm_storeu_ps(cosines, cosine);
        _mm_storeu_ps(facings, facing);
        for (int k = 0; k < 4; ++k) {
            const PreparedMaterial& m = *t[k]->material;
            power[k] = (lanes >> k & 1) != 0
                           ? cosines[k] * frame.specular * m.highlightScale * std::pow(facings[k], m.exponent)
                           : 0.0f;
        }
        const __m128 p = _mm_loadu_ps(power);
        highlight.x = _mm_add_ps(highlight.x, _mm_mul_ps(color.x, p));
        highlight.y = _mm_add_ps(highlight.y, _mm_mul_ps(color.y, p));
        highlight.z = _mm_add_ps(highlight.z, _mm_mul_ps(color.z, p));
    }
    // As ShadePoint: emissive + base * (diffuse + ambient) + specular * highlight.
    const __m128 ambient = _mm_set1_ps(frame.ambient), exposure = _mm_set1_ps(frame.exposure);
    auto material = [&t](F3 PreparedMaterial::*colour) {
        return F3x4{Lanes(t, [colour](const TriangleShading& s) { return (s.material->*colour).x; }),
                    Lanes(t, [colour](const TriangleShading& s) { return (s.material->*colour).y; }),
                    Lanes(t, [colour](const TriangleShading& s) { return (s.material->*colour).z; })};
    };
    const F3x4 base = material(&PreparedMaterial::diffuse), specular = material(&PreparedMaterial::specular);
    const F3x4 emissive = material(&PreparedMaterial::emissive);
    auto channel = [&](__m128 e, __m128 b, __m128 d, __m128 s, __m128 h) {
        return _mm_mul_ps(_mm_add_ps(_mm_add_ps(e, _mm_mul_ps(b, _mm_add_ps(d, ambient))), _mm_mul_ps(s, h)), exposure);
    };
    float red[4], green[4], blue[4];
    _mm_storeu_ps(red, channel(emissive.x, base.x, diffuse.x, specular.x, highlight.x));
    _mm_storeu_ps(green, channel(emissive.y, base.y, diffuse.y, specular.y, highlight.y));
    _mm_storeu_ps(blue, channel(emissive.z, base.z, diffuse.z, specular.z, highlight.z));
    for (int k = 0; k < 4; ++k) out[k] = {red[k], green[k], blue[k]};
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
