/*
 * Computes the linear-light colour and alpha of surface points, one at a time or four in SSE
 * lanes. LightingFor runs once per frame and fixes the lights and levels that the shading calls
 * then only read. ShadePoint and ShadePointFour follow the same steps: base colour and alpha from
 * the maps, a normal tilted by the bump map, light summed over the lights, then ambient, emissive
 * and highlights put together. The scalar and the four-lane helpers mirror each other, so a change
 * to one formula has to be made in both, or neighbouring pixels shaded by different paths will
 * differ.
 */
#include "platform/runtime/core/shading.h"

#include <algorithm>
#include <cmath>

namespace rt3d {
namespace {

// The default lights, in the camera's frame: a key light from the upper
// left and a softer fill from the lower right, both in front of the model,
// and an ambient share of the surface's colour. At the levels the plug-in
// sets (0.7 each), a white surface facing the key comes out near white
// and one facing away keeps about a third of its brightness.
constexpr F3 kKeyFromCamera{-0.55f, 0.6f, 0.58f};
// At a level of 0.7 the key gives 1.2 * 0.7 = 0.84 and the ambient share 0.2 * 0.7 = 0.14, so a
// white surface square to the key reaches about 0.98. The fill lies more than 90 degrees from the
// key and adds nothing there.
constexpr float kKeyIntensity = 1.2f;
constexpr F3 kFillFromCamera{0.65f, -0.3f, 0.7f};
constexpr float kFillIntensity = 0.45f;
constexpr float kAmbientShare = 0.2f;
// How steep a bump map's slopes make the surface: the normal tilts by this
// much per unit of height change from one texel to the next.
constexpr float kBumpSteepness = 3.0f;

// Turns a direction from the camera's axes (right, up, back towards the viewer) into scene axes.
// The light constants are only roughly of unit length, so normalising here is what makes `towards`
// a unit vector.
F3 InScene(const View& view, F3 local) {
    return NormalizeOr(view.right * local.x + view.up * local.y + view.back * local.z, view.back);
}

const Texture* TextureFor(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                          MapUse use) {
    // A negative index means the material has no such map. Other indices are not checked against
    // the list, and the pointer returned holds only while the list is unchanged.
    if (frame.draft || m.maps[use].texture < 0) return nullptr;
    return &textures[static_cast<std::size_t>(m.maps[use].texture)];
}

}  // namespace

FrameLighting LightingFor(const PreparedScene& scene, const View& view, const ShadingSettings& s) {
    FrameLighting f;
    f.view = view;
    f.ambient = kAmbientShare * s.ambientLevel;
    f.specular = s.specularLevel;
    f.exposure = s.exposure;
    f.lit = s.lightingMode != 0;
    f.draft = s.draft;
    // Lights of the scene's own replace the default ones altogether. They are kept in mode 0 too,
    // where `lit` being false makes ShadePoint return before it reaches them.
    if (!scene.lights.empty()) {
        f.points = scene.lights;
        return f;
    }
    if (s.lightingMode != 0) {
        const float k = kKeyIntensity * s.keyLevel;
        f.directional.push_back({InScene(view, kKeyFromCamera), F3{k, k, k}});
    }
    // Modes 1 and -1 stop at the key light; 2, -2 and beyond add the fill. Comparing both signs
    // avoids negating the mode, which would overflow for the smallest int.
    if (s.lightingMode >= 2 || s.lightingMode <= -2) {
        const float k = kFillIntensity * s.fillLevel;
        f.directional.push_back({InScene(view, kFillFromCamera), F3{k, k, k}});
    }
    return f;
}

Texel MapTexel(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures, MapUse use,
               const MapPoint& at) {
    const Texture* t = TextureFor(frame, m, textures, use);
    // White with full alpha is neutral in the products callers form, so they need no case for a
    // missing map.
    if (t == nullptr) return {{1, 1, 1}, 1};
    const MapReference& map = m.maps[use];
    const MipLevel& first = t->levels[0];
    const float w = static_cast<float>(first.width), h = static_cast<float>(first.height);
    auto squared = [](float a, float b) { return a * a + b * b; };
    // The pixel's larger extent across the map, squared.
    const float across = squared(at.uAcross * map.uScale * w, at.vAcross * map.vScale * h);
    // A map 256 texels wide whose u moves by 1/64 per pixel spans 4 texels, so 16 is handed on:
    // the sampler gets the square, and no root is taken here. The map's offset plays no part, as
    // it cancels out of differences.
    const float down = squared(at.uDown * map.uScale * w, at.vDown * map.vScale * h);
    // Opacity and heights are data; the other maps are colours.
    const TexelValues values = use == kOpacityMap || use == kBumpMap ? TexelValues::data : TexelValues::colour;
    return SampleTrilinear(*t, MapU(map, at.u), MapV(map, at.v), std::max(across, down), values);
}

namespace {

// The normal tilted along the bump map's slopes.
F3 BumpedNormal(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                const SurfacePoint& p) {
    const Texture* t = TextureFor(frame, m, textures, kBumpMap);
    const F3 n = p.normal;
    if (t == nullptr) return n;
    const MapPoint& at = p.at;
    const MapReference& map = m.maps[kBumpMap];
    const MipLevel& first = t->levels[0];
    // One texel of the largest level, in map coordinates. The steps are added after the map's
    // scale and offset, so they stay one texel whatever the scale.
    const float stepU = 1.0f / static_cast<float>(first.width), stepV = 1.0f / static_cast<float>(first.height);
    const float u = MapU(map, at.u), v = MapV(map, at.v);
    auto height = [&](float su, float sv) {
        const Texel texel = SampleTrilinear(*t, su, sv, 1, TexelValues::data);
        return (texel.colour.x + texel.colour.y + texel.colour.z) * (1.0f / 3);
    };
    const float here = height(u, v);
    // Forward differences, costing three samples in all. Heights lie in 0 to 1, so a rise of 0.1
    // along u tilts the normal by 0.1 * 3 = 0.3 against the tangent, about 17 degrees.
    const float slopeU = height(u + stepU, v) - here, slopeV = height(u, v + stepV) - here;
    // The normal leans away from the rising side, hence the minus; the untilted normal stands in
    // where the result cannot be normalised.
    return NormalizeFastOr(n - (p.tangent * slopeU + p.bitangent * slopeV) * kBumpSteepness, n);
}

}  // namespace

Shaded ShadePoint(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                  const SurfacePoint& p) {
    const MapPoint& at = p.at;
    const Texel diffuseMap = MapTexel(frame, m, textures, kDiffuseMap, at);
    const F3 base = m.diffuse * diffuseMap.colour;
    float alpha = m.opacity * diffuseMap.alpha;
    // In draft mode MapTexel returns white here, whose mean of 1 leaves alpha as it was.
    if (m.maps[kOpacityMap].texture >= 0) {
        const Texel opacity = MapTexel(frame, m, textures, kOpacityMap, at);
        // A map with an alpha channel gives its opacity there, a grey one
        // by its brightness.
        alpha *= opacity.alpha < 1 ? opacity.alpha : (opacity.colour.x + opacity.colour.y + opacity.colour.z) * (1.0f / 3);
    }
    // Unlit colours skip the bump map, the lights and the ambient and specular maps, but still
    // carry emissive light, alpha and exposure.
    if (!frame.lit) return {(m.emissive + base) * (alpha * frame.exposure), alpha};
    const F3 n = BumpedNormal(frame, m, textures, p);
    F3 diffuse{}, highlight{};
    for (const DirectionalLight& l : frame.directional) AddLight(frame, m, n, p.toViewer, l.towards, l.color, diffuse, highlight);
    // The direction is worked out afresh for each point, with the normal standing in when the
    // light sits on the point itself. Distance does not weaken the light: its colour goes in as it
    // is.
    for (const PointLight& l : frame.points)
        AddLight(frame, m, n, p.toViewer, NormalizeFastOr(l.position - p.point, n), l.color, diffuse, highlight);
    const F3 ambient = MapTexel(frame, m, textures, kAmbientMap, at).colour * frame.ambient;
    const F3 specular = m.specular * MapTexel(frame, m, textures, kSpecularMap, at).colour;
    // Highlights are reflected off the surface, not seen through it: they
    // stay at full strength on translucent surfaces.
    const F3 colour = m.emissive * alpha + base * (diffuse + ambient) * alpha + specular * highlight;
    // The strongest highlight channel is added to alpha, so that what lies behind shows through
    // less where the surface shines: alpha 0.2 with shine 0.5 gives 0.7. Exposure scales the
    // colour but not the alpha, which is capped at 1.
    const float shine = std::max({highlight.x * specular.x, highlight.y * specular.y, highlight.z * specular.z});
    return {colour * frame.exposure, std::min(1.0f, alpha + shine)};
}

namespace {

F3x4 operator+(const F3x4& a, const F3x4& b) { return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)}; }
F3x4 operator*(const F3x4& a, const F3x4& b) { return {_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y), _mm_mul_ps(a.z, b.z)}; }
F3x4 operator*(const F3x4& a, __m128 s) { return {_mm_mul_ps(a.x, s), _mm_mul_ps(a.y, s), _mm_mul_ps(a.z, s)}; }

__m128 MeanOf(const Texels4& t) {
    return _mm_mul_ps(_mm_add_ps(_mm_add_ps(t.red, t.green), t.blue), _mm_set1_ps(1.0f / 3));
}

F3x4 ColourOf(const Texels4& t) { return {t.red, t.green, t.blue}; }

// MapTexel for four points of one material: false, with `out` untouched,
// where MapTexel gives no texel (colour 1, alpha 1).
bool MapTexelFour(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                  MapUse use, const MapPoint4& at, Texels4& out) {
    // One texture serves all four lanes, found from the single material passed in.
    const Texture* t = TextureFor(frame, m, textures, use);
    if (t == nullptr) return false;
    const MapReference& map = m.maps[use];
    const MipLevel& first = t->levels[0];
    const __m128 w = _mm_set1_ps(static_cast<float>(first.width)), h = _mm_set1_ps(static_cast<float>(first.height));
    const __m128 uScale = _mm_set1_ps(map.uScale), vScale = _mm_set1_ps(map.vScale);
    auto squared = [](__m128 a, __m128 b) { return _mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)); };
    const __m128 across = squared(_mm_mul_ps(_mm_mul_ps(at.uAcross, uScale), w), _mm_mul_ps(_mm_mul_ps(at.vAcross, vScale), h));
    const __m128 down = squared(_mm_mul_ps(_mm_mul_ps(at.uDown, uScale), w), _mm_mul_ps(_mm_mul_ps(at.vDown, vScale), h));
    // Lane by lane the larger of the two, as std::max does in MapTexel.
    const __m128 larger = Select(_mm_cmplt_ps(across, down), down, across);
    const TexelValues values = use == kOpacityMap || use == kBumpMap ? TexelValues::data : TexelValues::colour;
    // MapU and MapV written out for lanes; the formulas have to stay the same.
    const __m128 u = _mm_add_ps(_mm_mul_ps(at.u, uScale), _mm_set1_ps(map.uOffset));
    const __m128 v = _mm_add_ps(_mm_mul_ps(at.v, vScale), _mm_set1_ps(map.vOffset));
    out = SampleTrilinearFour(*t, u, v, larger, values);
    return true;
}

// BumpedNormal, four at once.
F3x4 BumpedNormalFour(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                      const SurfacePoint4& p) {
    const Texture* t = TextureFor(frame, m, textures, kBumpMap);
    const F3x4& n = p.normal;
    if (t == nullptr) return n;
    const MapReference& map = m.maps[kBumpMap];
    const MipLevel& first = t->levels[0];
    const __m128 stepU = _mm_set1_ps(1.0f / static_cast<float>(first.width));
    const __m128 stepV = _mm_set1_ps(1.0f / static_cast<float>(first.height));
    const __m128 u = _mm_add_ps(_mm_mul_ps(p.at.u, _mm_set1_ps(map.uScale)), _mm_set1_ps(map.uOffset));
    const __m128 v = _mm_add_ps(_mm_mul_ps(p.at.v, _mm_set1_ps(map.vScale)), _mm_set1_ps(map.vOffset));
    // Captures the texture for the three height samples below, with the same fixed footprint of 1
    // that BumpedNormal uses.
    auto height = [&](__m128 su, __m128 sv) {
        return MeanOf(SampleTrilinearFour(*t, su, sv, _mm_set1_ps(1), TexelValues::data));
    };
    const __m128 here = height(u, v);
    const __m128 slopeU = _mm_sub_ps(height(_mm_add_ps(u, stepU), v), here);
    const __m128 slopeV = _mm_sub_ps(height(u, _mm_add_ps(v, stepV)), here);
    const F3x4 tilt = (p.tangent * slopeU + p.bitangent * slopeV) * _mm_set1_ps(kBumpSteepness);
    return NormalizeFastOr4({_mm_sub_ps(n.x, tilt.x), _mm_sub_ps(n.y, tilt.y), _mm_sub_ps(n.z, tilt.z)}, n);
}

}  // namespace

Shaded4 ShadePointFour(const FrameLighting& frame, const PreparedMaterial* const (&m)[4],
                       const std::vector<Texture>& textures, const SurfacePoint4& p) {
    // Maps are looked up in lane 0's material alone, while colours, opacity and highlight values
    // are read per lane from m[k].
    const PreparedMaterial& maps = *m[0];
    F3x4 base = VectorLanes(m, [](const PreparedMaterial& x) { return x.diffuse; });
    __m128 alpha = Lanes(m, [](const PreparedMaterial& x) { return x.opacity; });
    // Reused for each map in turn; its contents count only right after a call that returned true.
    Texels4 texels;
    if (MapTexelFour(frame, maps, textures, kDiffuseMap, p.at, texels)) {
        base = base * ColourOf(texels);
        alpha = _mm_mul_ps(alpha, texels.alpha);
    }
    if (maps.maps[kOpacityMap].texture >= 0 && MapTexelFour(frame, maps, textures, kOpacityMap, p.at, texels))
        alpha = _mm_mul_ps(alpha, Select(_mm_cmplt_ps(texels.alpha, _mm_set1_ps(1)), texels.alpha, MeanOf(texels)));
    const F3x4 n = BumpedNormalFour(frame, maps, textures, p);

    F3x4 diffuse = Broadcast(F3{}), highlight = Broadcast(F3{});
    // The same test AddLight makes for each light, taken out of the loop because it depends only
    // on the frame.
    const bool highlights = !frame.draft && frame.specular > 0;
    for (const DirectionalLight& l : frame.directional) {
        const F3x4 towards = Broadcast(l.towards), color = Broadcast(l.color);
        const __m128 cosine = Dot4(n, towards);
        const __m128 lit = _mm_cmpgt_ps(cosine, _mm_setzero_ps());
        // With all four points turned away from the light there is nothing to add, as in
        // AddLight's early return.
        if (_mm_movemask_ps(lit) == 0) continue;
        // The mask zeroes the cosine in lanes facing away, which would otherwise subtract light.
        diffuse = diffuse + color * _mm_and_ps(lit, cosine);
        if (!highlights) continue;
        const F3x4 halfway = towards + p.toViewer;
        const __m128 length = Dot4(halfway, halfway);
        // A light directly opposite the viewer makes the halfway vector vanish. The division is
        // still carried out in such a lane, but Select drops its result and takes 0.
        const __m128 facing = Select(_mm_cmpgt_ps(length, _mm_set1_ps(1e-30f)),
                                     _mm_mul_ps(Dot4(n, halfway), InverseSqrt4(length)), _mm_setzero_ps());
        const __m128 floor = Lanes(m, [](const PreparedMaterial& x) { return x.highlightFloor; });
        // A lane needs both a lit surface and a facing above its own material's floor, the two
        // conditions under which AddLight adds a highlight.
        const int lanes = _mm_movemask_ps(_mm_and_ps(lit, _mm_cmpgt_ps(facing, floor)));
        if (lanes == 0) continue;
        // _mm_store_ps and _mm_load_ps require 16-byte alignment.
        alignas(16) float cosines[4], facings[4], power[4];
        _mm_store_ps(cosines, cosine);
        _mm_store_ps(facings, facing);
        // The power is taken with std::pow one lane at a time, and only where needed: a mask of 5
        // (binary 0101) computes lanes 0 and 2 and puts 0 in lanes 1 and 3.
        for (int k = 0; k < 4; ++k)
            power[k] = (lanes >> k & 1) != 0 ? cosines[k] * frame.specular * m[k]->highlightScale *
                                                   std::pow(facings[k], m[k]->exponent)
                                             : 0.0f;
        highlight = highlight + color * _mm_load_ps(power);
    }
    // Starts as the plain ambient level, which is what a white texel would give, and is replaced
    // only when an ambient map is drawn.
    F3x4 ambient = Broadcast(F3{frame.ambient, frame.ambient, frame.ambient});
    if (MapTexelFour(frame, maps, textures, kAmbientMap, p.at, texels))
        ambient = ColourOf(texels) * _mm_set1_ps(frame.ambient);
    F3x4 specular = VectorLanes(m, [](const PreparedMaterial& x) { return x.specular; });
    if (MapTexelFour(frame, maps, textures, kSpecularMap, p.at, texels)) specular = specular * ColourOf(texels);
    const F3x4 emissive = VectorLanes(m, [](const PreparedMaterial& x) { return x.emissive; });
    // Kept apart because it is used twice: added to the colour without alpha, and as the source of
    // the extra opacity below.
    const F3x4 shine3 = specular * highlight;
    const F3x4 colour = emissive * alpha + base * (diffuse + ambient) * alpha + shine3;
    // The largest of the three channels within each lane, not across lanes.
    const __m128 shine = _mm_max_ps(_mm_max_ps(shine3.x, shine3.y), shine3.z);
    return {colour * _mm_set1_ps(frame.exposure), _mm_min_ps(_mm_add_ps(alpha, shine), _mm_set1_ps(1))};
}

}  // namespace rt3d
