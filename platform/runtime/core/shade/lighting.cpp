#include "platform/runtime/core/shade/lighting.h"

#include <algorithm>

namespace rt3d {
namespace {

// The default lights, in the camera's frame: a key light from the upper
// left in front of the model, a fill from the right that reaches the faces
// turned from the key (from the side, so that it leaves the faces the key
// lights to the key, and they keep their shape), and an ambient share of
// the surface's colour. Set beside a path tracer's pictures of the same
// models under an even white sky: at the levels the plug-in sets (0.7
// each), the faces of a white cube that the framing camera sees come out
// at 207, 221 and 227 of 255, a white face towards the key at 250, so that
// white stays near white and maps keep their brightness.
constexpr F3 kKeyFromCamera{-0.55f, 0.6f, 0.58f};
constexpr float kKeyIntensity = 1.05f;
constexpr F3 kFillFromCamera{0.95f, -0.15f, 0.1f};
constexpr float kFillIntensity = 0.8f;
constexpr float kAmbientShare = 0.3f;
// How steep a bump map's slopes make the surface: the normal tilts by this
// much per unit of height change from one texel to the next.
constexpr float kBumpSteepness = 3.0f;

F3 InScene(const View& view, F3 local) {
    return NormalizeOr(view.right * local.x + view.up * local.y + view.back * local.z, view.back);
}

const Texture* TextureFor(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                          MapUse use) {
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
    if (!scene.lights.empty()) {
        f.points = scene.lights;
        return f;
    }
    if (s.lightingMode != 0) {
        const float k = kKeyIntensity * s.keyLevel;
        f.directional.push_back({InScene(view, kKeyFromCamera), F3{k, k, k}});
    }
    if (s.lightingMode >= 2 || s.lightingMode <= -2) {
        const float k = kFillIntensity * s.fillLevel;
        f.directional.push_back({InScene(view, kFillFromCamera), F3{k, k, k}, false});
    }
    return f;
}

namespace {

Lanes MeanOf(const Texels& t) { return (t.red + t.green + t.blue) * (1.0f / 3); }

F3x4 ColourOf(const Texels& t) { return {t.red, t.green, t.blue}; }

// The map's coordinates for the points' texture coordinates.
Lanes MapU(const MapReference& map, Lanes u) { return u * map.uScale + map.uOffset; }
Lanes MapV(const MapReference& map, Lanes v) { return v * map.vScale + map.vOffset; }

// The texels of one of the material's maps at the points: false, with
// `out` untouched, when it has no such map or maps are off (the points then
// take colour 1 and alpha 1).
bool MapTexels(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures, MapUse use,
               const MapPoints& at, Texels& out) {
    const Texture* t = TextureFor(frame, m, textures, use);
    if (t == nullptr) return false;
    const MapReference& map = m.maps[use];
    const MipLevel& first = t->levels[0];
    const Footprints footprints{MapU(map, at.u),
                                MapV(map, at.v),
                                at.uAcross * map.uScale,
                                at.vAcross * map.vScale,
                                at.uDown * map.uScale,
                                at.vDown * map.vScale,
                                static_cast<float>(first.width),
                                static_cast<float>(first.height)};
    // Opacity and heights are data; the other maps are colours.
    const TexelValues values = use == kOpacityMap || use == kBumpMap ? TexelValues::data : TexelValues::colour;
    out = SampleFootprints(*t, footprints, values);
    return true;
}

// The normals tilted along the bump map's slopes.
F3x4 BumpedNormals(const FrameLighting& frame, const PreparedMaterial& m, const std::vector<Texture>& textures,
                   const SurfacePoints& p) {
    const Texture* t = TextureFor(frame, m, textures, kBumpMap);
    const F3x4& n = p.normal;
    if (t == nullptr) return n;
    const MapReference& map = m.maps[kBumpMap];
    const MipLevel& first = t->levels[0];
    const float stepU = 1.0f / static_cast<float>(first.width);
    const float stepV = 1.0f / static_cast<float>(first.height);
    const Lanes u = MapU(map, p.at.u), v = MapV(map, p.at.v);
    auto height = [&](Lanes su, Lanes sv) { return MeanOf(SampleTrilinear(*t, su, sv, Splat(1), TexelValues::data)); };
    const Lanes here = height(u, v);
    const Lanes slopeU = height(u + stepU, v) - here;
    const Lanes slopeV = height(u, v + stepV) - here;
    return NormalizeFastOr4(n - (p.tangent * slopeU + p.bitangent * slopeV) * Splat(kBumpSteepness), n);
}

// What the lights need of the points' materials.
struct HighlightLanes {
    Lanes floor, exponent, scale;
};

// The materials' highlights widened by how far the normal turns within
// the pixel: a lobe narrower than that would light some of the pixel's
// samples and miss the others, and sparkle as the model turns. A lobe of
// exponent s spreads the cosine's angle by about 1/s (its variance), the
// pixel adds its own spread, and the peak drops as the lobe widens so that
// the light reflected stays the same.
HighlightLanes FilteredHighlights(const FrameLighting& frame, const LaneFields<PreparedMaterial>& lanes,
                                  Lanes normalSpread) {
    const Lanes one = Splat(1);
    const Lanes given = lanes.Scalar([](const PreparedMaterial& x) { return x.exponent; });
    const Lanes scale = lanes.Scalar([](const PreparedMaterial& x) { return x.highlightScale; });
    const Lanes floor = lanes.Scalar([](const PreparedMaterial& x) { return x.highlightFloor; });
    const Lanes specular = Splat(frame.specular);
    const Lanes widened = given / (one + given * normalSpread);
    // Lanes the pixel hardly widens keep their material's figures as they
    // stand.
    const IntLanes keep = widened >= given * 0.99f;
    if (All(keep)) return {floor, given, specular * scale};
    const Lanes exponent = Max(widened, one);
    const Lanes peak = (exponent + 2.0f) * static_cast<float>(1 / (8 * 3.14159265358979));
    // Below this cosine the widened highlight is under 1/1024 of its light.
    const Lanes below = Min(one, one / (1024.0f * peak));
    const Lanes widenedFloor = Exp2Of4(Log2Of4(below) / exponent);
    return {Select(keep, floor, widenedFloor), Select(keep, given, exponent), specular * Select(keep, scale, peak)};
}

// One light's diffuse and highlight terms, added to `diffuse` and
// `highlight`; `towards` are unit vectors from the points to the light.
// Inlined, so that the sums stay in registers.
[[gnu::always_inline]] inline void AddLight(const FrameLighting& frame, const HighlightLanes& m, const F3x4& n,
                                            const F3x4& toViewer, const F3x4& towards, F3 colour, bool highlights,
                                            F3x4& diffuse, F3x4& highlight) {
    const Lanes cosine = Dot4(n, towards);
    const IntLanes lit = cosine > 0.0f;
    if (!Any(lit)) return;
    const F3x4 color = Broadcast(colour);
    diffuse = diffuse + color * Only(lit, cosine);
    if (!highlights || frame.draft || frame.specular <= 0) return;
    const F3x4 halfway = towards + toViewer;
    const Lanes squared = Dot4(halfway, halfway);
    const Lanes facing = Only(squared > 1e-30f, Dot4(n, halfway) * InverseSqrt4(squared));
    const IntLanes shines = lit & (facing > m.floor);
    if (!Any(shines)) return;
    // facing^exponent; lanes that do not shine may hold any facing.
    const Lanes power = Exp2Of4(m.exponent * Log2Of4(Select(shines, facing, Splat(1))));
    highlight = highlight + color * Only(shines, cosine * m.scale * power);
}

}  // namespace

ShadedPoints ShadePoints(const FrameLighting& frame, const PreparedMaterial* const (&m)[4],
                         const std::vector<Texture>& textures, const SurfacePoints& p) {
    const PreparedMaterial& maps = *m[0];
    const LaneFields<PreparedMaterial> lanes(m);
    F3x4 base = lanes.Vector([](const PreparedMaterial& x) { return x.diffuse; });
    Lanes alpha = lanes.Scalar([](const PreparedMaterial& x) { return x.opacity; });
    Texels texels;
    if (MapTexels(frame, maps, textures, kDiffuseMap, p.at, texels)) {
        base = base * ColourOf(texels);
        alpha = alpha * texels.alpha;
    }
    // A map whose alpha channel holds some opacity gives it there, any other
    // by its brightness. Decided for the whole map: texel by texel, a black
    // texel of full alpha would turn clear beside one of alpha 254.
    if (MapTexels(frame, maps, textures, kOpacityMap, p.at, texels))
        alpha = alpha * (TextureFor(frame, maps, textures, kOpacityMap)->translucent ? texels.alpha : MeanOf(texels));
    const F3x4 emissive = lanes.Vector([](const PreparedMaterial& x) { return x.emissive; });
    const Lanes exposure = Splat(frame.exposure);
    if (!frame.lit) return {(emissive + base) * (alpha * exposure), alpha};

    const F3x4 n = BumpedNormals(frame, maps, textures, p);
    const HighlightLanes highlights = FilteredHighlights(frame, lanes, p.normalSpread);
    F3x4 diffuse = Broadcast(F3{}), highlight = Broadcast(F3{});
    for (const DirectionalLight& l : frame.directional)
        AddLight(frame, highlights, n, p.toViewer, Broadcast(l.towards), l.color, l.highlights, diffuse, highlight);
    for (const PointLight& l : frame.points)
        AddLight(frame, highlights, n, p.toViewer, NormalizeFastOr4(Broadcast(l.position) - p.point, n), l.color, true,
                 diffuse, highlight);
    F3x4 ambient = Broadcast(F3{1, 1, 1});
    if (MapTexels(frame, maps, textures, kAmbientMap, p.at, texels)) ambient = ColourOf(texels);
    F3x4 specular = lanes.Vector([](const PreparedMaterial& x) { return x.specular; });
    if (MapTexels(frame, maps, textures, kSpecularMap, p.at, texels)) specular = specular * ColourOf(texels);
    // Highlights are reflected off the surface, not seen through it: they
    // stay at full strength on translucent surfaces.
    const F3x4 shine = specular * highlight;
    const F3x4 colour = emissive * alpha + base * (diffuse + ambient * Splat(frame.ambient)) * alpha + shine;
    const Lanes strongest = Max(Max(shine.x, shine.y), shine.z);
    return {colour * exposure, Min(alpha + strongest, Splat(1))};
}

}  // namespace rt3d
