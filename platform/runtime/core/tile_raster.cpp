#include "platform/runtime/core/tile_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <emmintrin.h>

namespace rt3d {
namespace {

constexpr float kFixedToPixels = 1.0f / kSubpixels;

struct Corners {
    ScreenVertex s[3];
};

Corners CornersOf(const TileInputs& in, uint32_t entry) {
    if ((entry & kClippedEntry) != 0) {
        const ClippedTriangle& t = in.bins.Clipped(entry);
        return {{t.corner[0], t.corner[1], t.corner[2]}};
    }
    const uint32_t* index = in.scene.indices.data() + 3 * static_cast<std::size_t>(entry);
    return {{in.bins.Screen(index[0]), in.bins.Screen(index[1]), in.bins.Screen(index[2])}};
}

// One edge's function over the rectangle being drawn: its value at the
// first pixel and its steps. An edge that every pixel of the rectangle is
// inside of is made inactive (value 0, no steps).
struct Edge {
    int32_t value, stepX, stepY;
};

// False when no pixel of the rectangle lies inside the edge.
bool SetUpEdge(const ScreenVertex& a, const ScreenVertex& b, int px, int py, int nx, int ny, Edge& edge) {
    const int64_t A = static_cast<int64_t>(a.y) - b.y;
    const int64_t B = static_cast<int64_t>(b.x) - a.x;
    // Pixels exactly on an edge belong to the triangle on its one side:
    // the edge's two triangles see it with A and B of opposite signs.
    const int64_t bias = (A > 0 || (A == 0 && B > 0)) ? 0 : -1;
    const int64_t sampleX = static_cast<int64_t>(px) * kSubpixels + kSubpixels / 2;
    const int64_t sampleY = static_cast<int64_t>(py) * kSubpixels + kSubpixels / 2;
    const int64_t value = A * (sampleX - a.x) + B * (sampleY - a.y) + bias;
    const int64_t dx = A * kSubpixels * nx, dy = B * kSubpixels * ny;
    const int64_t highest = value + std::max<int64_t>(dx, 0) + std::max<int64_t>(dy, 0);
    if (highest < 0) return false;
    const int64_t lowest = value + std::min<int64_t>(dx, 0) + std::min<int64_t>(dy, 0);
    if (lowest >= 0) {
        edge = {0, 0, 0};
        return true;
    }
    // The edge crosses the rectangle, so its values there fit 32 bits.
    edge = {static_cast<int32_t>(value), static_cast<int32_t>(A * kSubpixels), static_cast<int32_t>(B * kSubpixels)};
    return true;
}

// An edge's steps to each of four neighbouring pixels: step x (0, 1, 2, 3),
// wrapping as single steps do.
__m128i LaneSteps(int32_t step) {
    const uint32_t u = static_cast<uint32_t>(step);
    return _mm_set_epi32(static_cast<int32_t>(3u * u), static_cast<int32_t>(2u * u), static_cast<int32_t>(u), 0);
}

// 1/w over the screen as a plane through the three corners: at pixel
// (px, py) it is base + perY * (py + 0.5 - y0) + perX * (px + 0.5 - x0),
// evaluated in that order for every pixel, whichever tile or band asks.
struct DepthPlane {
    float x0, y0, base, perX, perY;
};

DepthPlane PlaneOf(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    DepthPlane p;
    p.x0 = static_cast<float>(a.x) * kFixedToPixels;
    p.y0 = static_cast<float>(a.y) * kFixedToPixels;
    p.base = a.invW;
    const float dx1 = static_cast<float>(b.x) * kFixedToPixels - p.x0, dy1 = static_cast<float>(b.y) * kFixedToPixels - p.y0;
    const float dx2 = static_cast<float>(c.x) * kFixedToPixels - p.x0, dy2 = static_cast<float>(c.y) * kFixedToPixels - p.y0;
    const float e1 = b.invW - a.invW, e2 = c.invW - a.invW;
    const float det = dx1 * dy2 - dx2 * dy1;
    p.perX = det != 0 ? (e1 * dy2 - e2 * dy1) / det : 0;
    p.perY = det != 0 ? (dx1 * e2 - dx2 * e1) / det : 0;
    return p;
}

void RasterTriangle(Corners c, uint32_t entry, PixelRect r, TileScratch& s, int tileX0, int tileY0) {
    if (DoubleArea(c.s[0], c.s[1], c.s[2]) < 0) std::swap(c.s[1], c.s[2]);
    const ScreenVertex &a = c.s[0], &b = c.s[1], &d = c.s[2];
    const PixelSpan xs = CentresWithin(std::min({a.x, b.x, d.x}), std::max({a.x, b.x, d.x}));
    const PixelSpan ys = CentresWithin(std::min({a.y, b.y, d.y}), std::max({a.y, b.y, d.y}));
    const int px0 = std::max(r.x0, xs.first), px1 = std::min(r.x1 - 1, xs.last);
    const int py0 = std::max(r.y0, ys.first), py1 = std::min(r.y1 - 1, ys.last);
    if (px0 > px1 || py0 > py1) return;
    const int nx = px1 - px0, ny = py1 - py0;
    Edge e[3];
    if (!SetUpEdge(a, b, px0, py0, nx, ny, e[0]) || !SetUpEdge(b, d, px0, py0, nx, ny, e[1]) ||
        !SetUpEdge(d, a, px0, py0, nx, ny, e[2]))
        return;
    const DepthPlane plane = PlaneOf(a, b, d);
    // Four pixels of a row at a time. Edge values step exactly (integers);
    // depth is computed per pixel from its own position, so a pixel gets the
    // same value wherever its row starts.
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    const __m128i edgeLane[3] = {LaneSteps(e[0].stepX), LaneSteps(e[1].stepX), LaneSteps(e[2].stepX)};
    const __m128i edgeStep4[3] = {_mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(e[0].stepX) * 4u)),
                                  _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(e[1].stepX) * 4u)),
                                  _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(e[2].stepX) * 4u))};
    const __m128 perX = _mm_set1_ps(plane.perX), halfPixel = _mm_set1_ps(0.5f), x0 = _mm_set1_ps(plane.x0);
    const __m128i entryVector = _mm_set1_epi32(static_cast<int32_t>(entry));
    uint32_t row[3] = {static_cast<uint32_t>(e[0].value), static_cast<uint32_t>(e[1].value),
                       static_cast<uint32_t>(e[2].value)};
    for (int py = py0; py <= py1; ++py) {
        __m128i v0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(row[0])), edgeLane[0]);
        __m128i v1 = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(row[1])), edgeLane[1]);
        __m128i v2 = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(row[2])), edgeLane[2]);
        const __m128 rowDepth = _mm_set1_ps(plane.base + plane.perY * (static_cast<float>(py) + 0.5f - plane.y0));
        float* depth = s.depth + (py - tileY0) * kTileSize - tileX0;
        uint32_t* id = s.id + (py - tileY0) * kTileSize - tileX0;
        for (int px = px0; px <= px1; px += 4) {
            const __m128i column = _mm_add_epi32(_mm_set1_epi32(px), lane);
            // Inside all three edges (sign bits clear) and not past the row's end.
            __m128i keep = _mm_cmpgt_epi32(_mm_or_si128(_mm_or_si128(v0, v1), v2), _mm_set1_epi32(-1));
            keep = _mm_and_si128(keep, _mm_cmpgt_epi32(_mm_set1_epi32(px1 + 1), column));
            if (_mm_movemask_epi8(keep) != 0) {
                const __m128 x = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(column), halfPixel), x0);
                const __m128 z = _mm_add_ps(rowDepth, _mm_mul_ps(perX, x));
                const __m128 old = _mm_loadu_ps(depth + px);
                keep = _mm_and_si128(keep, _mm_castps_si128(_mm_cmpgt_ps(z, old)));
                const __m128 keepF = _mm_castsi128_ps(keep);
                _mm_storeu_ps(depth + px, _mm_or_ps(_mm_and_ps(keepF, z), _mm_andnot_ps(keepF, old)));
                const __m128i oldId = _mm_loadu_si128(reinterpret_cast<const __m128i*>(id + px));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(id + px),
                                 _mm_or_si128(_mm_and_si128(keep, entryVector), _mm_andnot_si128(keep, oldId)));
            }
            v0 = _mm_add_epi32(v0, edgeStep4[0]);
            v1 = _mm_add_epi32(v1, edgeStep4[1]);
            v2 = _mm_add_epi32(v2, edgeStep4[2]);
        }
        for (int k = 0; k < 3; ++k) row[k] += static_cast<uint32_t>(e[k].stepY);
    }
}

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
    t.material = &in.scene.materials[material];
    t.map = t.material->texture >= 0 ? &in.textures[static_cast<std::size_t>(t.material->texture)] : nullptr;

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
    t.back = DoubleArea(c.s[0], c.s[1], c.s[2]) > 0;
}

uint8_t ToByte(float value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

void ShadePixel(const TileInputs& in, const TriangleShading& t, int px, int py, uint8_t* out) {
    const float x = static_cast<float>(px) + 0.5f, y = static_cast<float>(py) + 0.5f;
    const float rx = x - t.x0, ry = y - t.y0;
    float w[3];
    for (int k = 0; k < 3; ++k) w[k] = t.perX[k] * rx + t.perY[k] * ry + t.constant[k];
    const float sum = w[0] + w[1] + w[2];
    if (sum != 0 && std::isfinite(sum)) {
        const float scale = 1.0f / sum;
        for (float& k : w) k *= scale;
    } else {
        w[0] = w[1] = w[2] = 1.0f / 3;
    }
    const View& view = in.lighting.view;
    F3 normal = NormalizeFastOr(t.normal[0] * w[0] + t.normal[1] * w[1] + t.normal[2] * w[2], view.back);
    if (t.back) normal = -normal;
    const float u = t.u[0] * w[0] + t.u[1] * w[1] + t.u[2] * w[2];
    const float v = t.v[0] * w[0] + t.v[1] * w[1] + t.v[2] * w[2];

    // The ray through the pixel, one unit long along the view, and the
    // distance along the view (the weights' sum over the area is 1/w).
    const F3 ray = -view.back + view.right * ((x - view.centreX) / view.focal) - view.up * ((y - view.centreY) / view.focal);
    F3 point = view.position;
    if (!in.lighting.points.empty()) {
        const float distance = sum != 0 ? t.area / sum : 0.0f;
        point = point + ray * (std::isfinite(distance) && distance > 0 ? distance : 0.0f);
    }
    const F3 toViewer = -ray * InverseSqrt(Dot(ray, ray));
    const F3 colour = ShadePoint(in.lighting, *t.material, t.map, normal, toViewer, point, u, v);
    out[0] = ToByte(colour.z);
    out[1] = ToByte(colour.y);
    out[2] = ToByte(colour.x);
    out[3] = 255;
}

}  // namespace

void DrawTile(const TileInputs& in, int tx, int ty, PixelRect region, TileScratch& s, uint8_t* out,
              std::ptrdiff_t stride) {
    const int tileX0 = tx * kTileSize, tileY0 = ty * kTileSize;
    const float farthest = 1.0f / in.lighting.view.farDistance;
    for (int py = region.y0; py < region.y1; ++py)
        for (int px = region.x0; px < region.x1; ++px) {
            const int at = (py - tileY0) * kTileSize + (px - tileX0);
            s.depth[at] = farthest;
            s.id[at] = kNoTriangle;
        }

    const std::size_t tile = static_cast<std::size_t>(ty) * in.bins.TilesX() + tx;
    for (int c = 0; c < in.bins.ChunkCount(); ++c) {
        const BinChunk& chunk = in.bins.Chunk(c);
        for (uint32_t b = chunk.head[tile]; b != kNoTriangle; b = chunk.blocks[b].next) {
            const BinBlock& block = chunk.blocks[b];
            for (uint32_t k = 0; k < block.count; ++k)
                RasterTriangle(CornersOf(in, block.entry[k]), block.entry[k], region, s, tileX0, tileY0);
        }
    }

    // Neighbouring pixels mostly show a few neighbouring triangles: their
    // set-ups are kept, in slots picked by a hash of their entries.
    TriangleShading* cache = s.shading;
    for (int k = 0; k < TileScratch::kShadingSlots; ++k) cache[k].entry = kNoTriangle;
    for (int py = region.y0; py < region.y1; ++py) {
        uint8_t* row = out + (py - region.y0) * stride;
        for (int px = region.x0; px < region.x1; ++px) {
            const uint32_t entry = s.id[(py - tileY0) * kTileSize + (px - tileX0)];
            uint8_t* pixel = row + 4 * (px - region.x0);
            if (entry == kNoTriangle) {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            TriangleShading& shading = cache[(entry * 0x9E3779B1u) >> (32 - TileScratch::kShadingBits)];
            if (entry != shading.entry) SetUpShading(in, entry, shading);
            ShadePixel(in, shading, px, py, pixel);
        }
    }
}

}  // namespace rt3d
