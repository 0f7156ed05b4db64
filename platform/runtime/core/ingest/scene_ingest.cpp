#include "platform/runtime/core/ingest/scene_ingest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "platform/runtime/core/ingest/mesh_checks.h"
#include "platform/runtime/core/ingest/mesh_vertices.h"
#include "platform/runtime/core/ingest/preparation_blocks.h"
#include "platform/runtime/core/ingest/scene_limits.h"
#include "platform/runtime/core/setup/camera.h"
#include "platform/runtime/core/texture/texture.h"
#include "protocol/name_text.h"

namespace rt3d {
namespace {

// Materials past this many are not read: a face's material is a 16-bit
// index, and the default material takes the last one.
constexpr int kMaxMaterials = 65535;

float FiniteOr(double value, float fallback) {
    return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

// The brightest a colour's channel or a light's multiplier is taken to be:
// far past what any pixel shows, and small enough that a light's colour
// times its multiplier, summed over every light a scene may hold, stays
// finite. A double past a float's range became an infinite light, and an
// infinite light times a point it does not reach is no number: such points
// came out black or white by which points they were shaded with, so that
// bands of one image differed.
constexpr float kBrightest = 1e6f;

F3 Colour(const Rgb& c) {
    const auto channel = [](double value) { return std::clamp(FiniteOr(value, 0), 0.0f, kBrightest); };
    return {channel(c.red), channel(c.green), channel(c.blue)};
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsAbsolute(const std::u16string& name) {
    if (!name.empty() && IsSeparator(name[0])) return true;
    return name.size() >= 2 && name[1] == u':';
}

std::u16string Widen(const char* name, std::size_t length) {
    std::u16string wide;
    WidenName(name, length, [&](char16_t unit) { wide += unit; });
    return wide;
}

F3 LinearColour(const Rgb& c) {
    const F3 display = Colour(c);
    return {LinearOf(display.x), LinearOf(display.y), LinearOf(display.z)};
}

constexpr double kMaxExponent = 1000.0;

// Normalised Blinn-Phong: the peak grows with the exponent as the lobe
// narrows, so that the light a highlight reflects stays about the same and
// a broad one is faint.
void SetHighlight(PreparedMaterial& p, float exponent) {
    constexpr double kPi = 3.14159265358979323846;
    p.exponent = exponent;
    p.highlightScale = static_cast<float>((exponent + 2.0) / (8.0 * kPi));
    p.highlightFloor = static_cast<float>(std::pow(std::min(1.0, 1.0 / (1024.0 * p.highlightScale)), 1.0 / exponent));
}

MapReference MapOf(const TextureMap& map, const std::u16string& folder) {
    MapReference r;
    const auto* end = static_cast<const char*>(std::memchr(map.fileName, 0, sizeof map.fileName));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - map.fileName) : 0;
    if (length > 0) r.path = ResolveMapName(map.fileName, length, folder);
    r.uScale = FiniteOr(map.uScale, 1);
    r.vScale = FiniteOr(map.vScale, 1);
    r.uOffset = FiniteOr(map.uOffset, 0);
    r.vOffset = FiniteOr(map.vOffset, 0);
    return r;
}

PreparedMaterial Prepare(const Material& m, const std::u16string& folder) {
    PreparedMaterial p;
    // Colours in material files are display values, as a colour picker
    // shows them.
    p.diffuse = LinearColour(m.diffuse);
    p.specular = LinearColour(m.specular);
    p.emissive = LinearColour(m.emissive);
    // The MTL reader keeps ln(Ns) / 10; Ns 0, common in exported files,
    // gives the broadest highlight, and exponents past Ns's own range (up to
    // 1000) would only draw specks narrower than any pixel.
    const double exponent = std::exp(10.0 * m.shininess2);
    SetHighlight(p, std::isnan(m.shininess2) ? 32.0f : static_cast<float>(std::clamp(exponent, 1.0, kMaxExponent)));
    // `illum 1` clears shininess: a surface without highlights.
    if (!(m.shininess > 0)) p.specular = {0, 0, 0};
    const double opacity = std::isfinite(m.transparency) ? 1.0 - m.transparency : 1.0;
    p.opacity = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
    p.twoSided = m.twoSided != 0;
    constexpr MapSlot kSlotOf[kMapUses] = {kMapDiffuse, kMapBump, kMapSpecular, kMapOpacity, kMapAmbient};
    for (int use = 0; use < kMapUses; ++use) p.maps[use] = MapOf(m.maps[kSlotOf[use]], folder);
    return p;
}

PreparedMaterial DefaultMaterial() {
    PreparedMaterial p;
    p.diffuse = {0.52f, 0.52f, 0.52f};
    p.specular = {0.05f, 0.05f, 0.05f};
    SetHighlight(p, 32.0f);
    p.twoSided = true;
    return p;
}

// The bounds of the positions that the kept faces of a mesh name, and how
// far the outermost lie along each of the framing support directions.
// Points and lines are not drawn, so the positions only they name are left
// out: a model's helper lines would otherwise shrink it in the picture.
struct Reach {
    Bounds bounds;
    double along[kFramingEdges] = {};
};

// Takes in positions that come after those `into` holds, reaching from
// `lower` to `upper` and as far as `along` says along each support
// direction, at `outermost`: of positions that reach as far, the first
// stays the outermost.
// The callers below name each framing edge's outermost point one by one.
static_assert(kFramingEdges == 4);

void Take(Reach& into, const double* lower, const double* upper, const double* along,
          const double* const (&outermost)[kFramingEdges]) {
    Bounds& b = into.bounds;
    for (int a = 0; a < 3; ++a) {
        b.lower[a] = b.empty ? lower[a] : std::min(b.lower[a], lower[a]);
        b.upper[a] = b.empty ? upper[a] : std::max(b.upper[a], upper[a]);
    }
    for (int e = 0; e < kFramingEdges; ++e) {
        if (!b.empty && !(along[e] > into.along[e])) continue;
        into.along[e] = along[e];
        std::copy(outermost[e], outermost[e] + 3, b.outermost[e]);
    }
    b.empty = false;
}

void AddBounds(const Mesh& mesh, const MeshCheck& check, const double (&support)[kFramingEdges][3], WorkerPool& pool,
               Reach& reach) {
    const Blocks blocks(check.drawn.size());
    std::vector<Reach> parts(blocks.Number());
    ForEachBlock(pool, blocks, [&](std::size_t block, int) {
        // Kept apart until the block is done: neighbouring blocks' parts
        // share cache lines, and each position writes to its block's.
        Reach part;
        for (std::size_t i = blocks.Begin(block); i < blocks.End(block); ++i) {
            if (check.drawn[i] == 0) continue;
            const double v[3] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
            double along[kFramingEdges];
            for (int e = 0; e < kFramingEdges; ++e)
                along[e] = v[0] * support[e][0] + v[1] * support[e][1] + v[2] * support[e][2];
            Take(part, v, v, along, {v, v, v, v});
        }
        parts[block] = part;
    });
    for (const Reach& part : parts) {
        const Bounds& b = part.bounds;
        if (!b.empty)
            Take(reach, b.lower, b.upper, part.along, {b.outermost[0], b.outermost[1], b.outermost[2], b.outermost[3]});
    }
}

void AddLight(const Light& light, const double (&origin)[3], std::vector<PointLight>& lights) {
    const double m =
        std::isfinite(light.multiplier) && light.multiplier > 0 ? std::min(light.multiplier, double{kBrightest}) : 1.0;
    auto along = [&](double p, double o) { return FiniteOr(p - o, 0); };
    const F3 position{along(light.position.x, origin[0]), along(light.position.y, origin[1]),
                      along(light.position.z, origin[2])};
    lights.push_back({position, Colour(light.color) * static_cast<float>(m)});
}

// The records of a list from its head, each once: a list that leads back
// to a record already seen ends there, and no list is followed past `limit`
// records.
template <typename Record>
std::vector<const Record*> ListOf(const Record* head, int limit) {
    std::vector<const Record*> records;
    std::unordered_set<const Record*> seen;
    for (const Record* r = head; r != nullptr && static_cast<int>(records.size()) < limit; r = r->next) {
        if (!seen.insert(r).second) break;
        records.push_back(r);
    }
    return records;
}

// A scene whose every face is wholly transparent would give an empty
// picture, which shows nothing of the model; exporters write d 0 where they
// mean nothing of the kind, so such faces are drawn opaque instead. A face
// counts as seen when its opacity reaches half of the picture's least step.
void ShowSomething(PreparedScene& scene) {
    constexpr float kLeastSeen = 0.5f / 255;
    std::vector<uint8_t> drawn(scene.materials.size());
    for (const uint16_t m : scene.materialOf) drawn[m] = 1;
    for (std::size_t m = 0; m < drawn.size(); ++m)
        if (drawn[m] != 0 && scene.materials[m].opacity >= kLeastSeen) return;
    for (std::size_t m = 0; m < drawn.size(); ++m)
        if (drawn[m] != 0) {
            scene.materials[m].opacity = 1;
            scene.drawnOpaque = true;
        }
}

}  // namespace

std::u16string FolderOf(const std::u16string& path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::u16string ResolveMapName(const char* name, std::size_t length, const std::u16string& folder) {
    std::u16string wide = Widen(name, length);
    return IsAbsolute(wide) ? wide : folder + wide;
}

void IngestScene(const Scene& scene, const std::u16string& documentFolder, WorkerPool& pool, PreparedScene& out) {
    out = PreparedScene{};
    for (const Material* m : ListOf(scene.materials, kMaxMaterials)) out.materials.push_back(Prepare(*m, documentFolder));
    const uint32_t materialCount = static_cast<uint32_t>(out.materials.size());
    out.materials.push_back(DefaultMaterial());

    // Every mesh is checked before any is appended: the scene's centre,
    // which every position is taken relative to, comes from them all.
    std::vector<const Mesh*> meshes;
    for (const Mesh* mesh : ListOf(scene.meshes, kMaxListLength))
        if (mesh->hidden == 0) meshes.push_back(mesh);
    std::vector<MeshCheck> checks;
    checks.reserve(meshes.size());
    for (const Mesh* mesh : meshes) checks.push_back(CheckMesh(*mesh, pool));
    double support[kFramingEdges][3];
    FramingSupport(support);
    Reach reach;
    for (std::size_t m = 0; m < meshes.size(); ++m) AddBounds(*meshes[m], checks[m], support, pool, reach);
    out.bounds = reach.bounds;
    if (!out.bounds.empty)
        for (int a = 0; a < 3; ++a) out.origin[a] = 0.5 * (out.bounds.lower[a] + out.bounds.upper[a]);

    for (const Light* l : ListOf(scene.lights, kMaxListLength)) AddLight(*l, out.origin, out.lights);
    // The scene's triangles are sized once for all its meshes; grown mesh
    // by mesh they would be copied again for each.
    uint64_t triangles = 0;
    for (const MeshCheck& check : checks) triangles += TrianglesOf(check);
    triangles = std::min<uint64_t>(triangles, kMaxTriangles);
    out.indices.Reserve(3 * triangles);
    out.materialOf.Reserve(triangles);
    for (std::size_t m = 0; m < meshes.size(); ++m)
        AppendMesh(*meshes[m], checks[m], materialCount, out.origin, pool, out);
    ShowSomething(out);
    out.vertices.ShrinkToFit();
    out.indices.ShrinkToFit();
    out.materialOf.ShrinkToFit();
}

}  // namespace rt3d
