#include "platform/runtime/core/raster/tile_raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/runtime/core/math/lanes.h"
#include "platform/runtime/core/shade/pixel_resolve.h"
#include "platform/runtime/core/shade/point_shading.h"
#include "platform/runtime/core/shade/triangle_setup.h"

namespace rt3d {
namespace {

// One edge's function over the rectangle being drawn: its value at the
// first pixel's centre, its steps from pixel to pixel and its offset at
// each sample. An edge that every sample of the rectangle is inside of is
// made inactive (all 0).
struct Edge {
    int32_t value, stepX, stepY;
    int32_t lane[kSamples];
};

// False when no sample of the rectangle lies inside the edge. `Wide` holds
// the edge function over the triangle's box: 64 bits in general, 32 when
// the box is under 2^14 subpixels across (every value then stays below
// 2^30), which 32-bit code computes much faster.
template <typename Wide>
bool SetUpEdge(const ScreenVertex& a, const ScreenVertex& b, int px, int py, int nx, int ny, Edge& edge) {
    const Wide A = static_cast<Wide>(a.y) - b.y;
    const Wide B = static_cast<Wide>(b.x) - a.x;
    // Samples exactly on an edge belong to the triangle on its one side:
    // the edge's two triangles see it with A and B of opposite signs.
    const Wide bias = (A > 0 || (A == 0 && B > 0)) ? 0 : -1;
    const Wide centreX = static_cast<Wide>(px) * kSubpixels + kSubpixels / 2;
    const Wide centreY = static_cast<Wide>(py) * kSubpixels + kSubpixels / 2;
    const Wide value = A * (centreX - a.x) + B * (centreY - a.y) + bias;
    Wide lane[kSamples], laneLow = 0, laneHigh = 0;
    for (int k = 0; k < kSamples; ++k) {
        lane[k] = A * kSampleOffset[k][0] + B * kSampleOffset[k][1];
        laneLow = std::min(laneLow, lane[k]);
        laneHigh = std::max(laneHigh, lane[k]);
    }
    const Wide dx = A * kSubpixels * nx, dy = B * kSubpixels * ny;
    const Wide highest = value + laneHigh + std::max<Wide>(dx, 0) + std::max<Wide>(dy, 0);
    if (highest < 0) return false;
    const Wide lowest = value + laneLow + std::min<Wide>(dx, 0) + std::min<Wide>(dy, 0);
    if (lowest >= 0) {
        edge = Edge{};
        return true;
    }
    // The edge crosses the rectangle, so its values there fit 32 bits.
    edge.value = static_cast<int32_t>(value);
    edge.stepX = static_cast<int32_t>(A * kSubpixels);
    edge.stepY = static_cast<int32_t>(B * kSubpixels);
    for (int k = 0; k < kSamples; ++k) edge.lane[k] = static_cast<int32_t>(lane[k]);
    return true;
}

template <typename Wide>
bool SetUpEdges(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& d, int px, int py, int nx, int ny,
                Edge (&e)[3]) {
    return SetUpEdge<Wide>(a, b, px, py, nx, ny, e[0]) && SetUpEdge<Wide>(b, d, px, py, nx, ny, e[1]) &&
           SetUpEdge<Wide>(d, a, px, py, nx, ny, e[2]);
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

// What rasterising a triangle does with the samples it covers: an opaque
// one writes its depth and entry where it is nearest so far; a translucent
// one lists the pixels it covers in front of the opaque ones in `covered`,
// or in front of the far plane where the tile has no opaque ones (its
// depths then were never written).
enum class Coverage { opaque, translucent, translucentAlone };

// A triangle as it is rasterised: its corners counter-clockwise, its depth
// plane, and for each block of the tile its box reaches, its nearest depth
// over the block, which no sample's depth there exceeds (the plane is
// clamped to it, so that rounding never lets a sample come nearer: a block
// where everything stored is at least that near can then be skipped with
// no change to any sample, whichever band the block is in).
struct RasterInput {
    ScreenVertex a, b, d;
    DepthPlane plane;
    float nearest[TileScratch::kBlocks];
    uint32_t entry;
    bool narrow;
};

// The plane's greatest value over the whole of block (bx, by) of the tile
// at (tileX0, tileY0), and no more than at the nearest corner.
float NearestInBlock(const DepthPlane& p, float corners, int bx, int by, int tileX0, int tileY0) {
    constexpr int kSide = 1 << TileScratch::kBlockShift;
    const float left = static_cast<float>(tileX0 + bx * kSide) - p.x0,
                top = static_cast<float>(tileY0 + by * kSide) - p.y0;
    const float across = p.perX * (p.perX > 0 ? left + kSide : left), down = p.perY * (p.perY > 0 ? top + kSide : top);
    return std::min(corners, p.base + down + across);
}

// Rasterises the triangle over pixels [px0, px1] x [py0, py1] of the tile
// at (tileX0, tileY0), a pixel's samples at once, kSampleVectors vectors
// of four; answers whether any sample was written.
template <Coverage kind>
bool RasterRect(const RasterInput& t, int px0, int py0, int px1, int py1, TileScratch& s, int tileX0, int tileY0) {
    const int nx = px1 - px0, ny = py1 - py0;
    Edge e[3];
    if (!(t.narrow ? SetUpEdges<int32_t>(t.a, t.b, t.d, px0, py0, nx, ny, e)
                   : SetUpEdges<int64_t>(t.a, t.b, t.d, px0, py0, nx, ny, e)))
        return false;
    // Depth is computed per sample from its own position, so a sample gets
    // the same value wherever its row starts; edge values step exactly.
    Lanes sampleX[kSampleVectors], sampleY[kSampleVectors];
    UintLanes lane[3][kSampleVectors];
    for (int h = 0; h < kSampleVectors; ++h) {
        for (int k = 0; k < 4; ++k) {
            sampleX[h][k] = 0.5f + static_cast<float>(kSampleOffset[4 * h + k][0]) * kFixedToPixels;
            sampleY[h][k] = 0.5f + static_cast<float>(kSampleOffset[4 * h + k][1]) * kFixedToPixels;
        }
        for (int j = 0; j < 3; ++j) lane[j][h] = (UintLanes)LoadInt(e[j].lane + 4 * h);
    }
    const DepthPlane& plane = t.plane;
    const IntLanes entryVector = SplatInt(static_cast<int32_t>(t.entry));
    // Edge values wrap as unsigned numbers do; only their signs are read.
    uint32_t row[3], stepX[3];
    for (int j = 0; j < 3; ++j) {
        stepX[j] = static_cast<uint32_t>(e[j].stepX);
        row[j] = static_cast<uint32_t>(e[j].value);
    }
    IntLanes written{};
    // Most pixels lie wholly outside an edge (where even its highest value
    // at a sample is negative) or wholly inside all three (where their
    // lowest are not), and need no edge value at each sample.
    uint32_t highest[3], lowest[3];
    for (int j = 0; j < 3; ++j) {
        highest[j] = static_cast<uint32_t>(*std::max_element(e[j].lane, e[j].lane + kSamples));
        lowest[j] = static_cast<uint32_t>(*std::min_element(e[j].lane, e[j].lane + kSamples));
    }
    for (int py = py0; py <= py1; ++py) {
        uint32_t value[3] = {row[0], row[1], row[2]};
        Lanes rowDepth[kSampleVectors];
        for (int h = 0; h < kSampleVectors; ++h)
            rowDepth[h] = plane.base + plane.perY * ((static_cast<float>(py) + sampleY[h]) - plane.y0);
        const int rowStart = (py - tileY0) * kTileSize - tileX0;
        const float* nearestInRow =
            t.nearest + ((py - tileY0) >> TileScratch::kBlockShift) * TileScratch::kBlocksAcross;
        for (int px = px0; px <= px1; ++px) {
            const uint32_t here[3] = {value[0], value[1], value[2]};
            for (int j = 0; j < 3; ++j) value[j] += stepX[j];
            // Inside an edge: sign bit clear.
            if (static_cast<int32_t>((here[0] + highest[0]) | (here[1] + highest[1]) | (here[2] + highest[2])) < 0)
                continue;
            IntLanes keep[kSampleVectors];
            if (static_cast<int32_t>((here[0] + lowest[0]) | (here[1] + lowest[1]) | (here[2] + lowest[2])) >= 0) {
                for (IntLanes& k : keep) k = SplatInt(-1);
            } else {
                IntLanes any{};
                for (int h = 0; h < kSampleVectors; ++h) {
                    keep[h] = (IntLanes)((here[0] + lane[0][h]) | (here[1] + lane[1][h]) | (here[2] + lane[2][h])) >= 0;
                    any |= keep[h];
                }
                if (!Any(any)) continue;
            }
            const int at = rowStart + px;
            uint32_t mask = 0;
            const Lanes nearest = Splat(nearestInRow[(px - tileX0) >> TileScratch::kBlockShift]);
            for (int h = 0; h < kSampleVectors; ++h) {
                const Lanes x = (static_cast<float>(px) + sampleX[h]) - plane.x0;
                const Lanes z = Min(rowDepth[h] + plane.perX * x, nearest);
                float* depth = s.depth[at] + 4 * h;
                const Lanes old = kind == Coverage::translucentAlone ? Splat(s.farthest) : Load(depth);
                keep[h] &= z > old;
                if constexpr (kind == Coverage::opaque) {
                    Store(depth, Select(keep[h], z, old));
                    uint32_t* id = s.id[at] + 4 * h;
                    Store(id, Select(keep[h], entryVector, LoadInt(id)));
                    written |= keep[h];
                } else {
                    mask |= static_cast<uint32_t>(MaskBits(keep[h])) << (4 * h);
                    Store(s.coveredDepth[s.coveredCount] + 4 * h, z);
                }
            }
            if constexpr (kind != Coverage::opaque) {
                s.covered[s.coveredCount] = static_cast<uint32_t>(at) << kSamples | mask;
                s.coveredCount += mask != 0;
            }
        }
        for (int j = 0; j < 3; ++j) row[j] += static_cast<uint32_t>(e[j].stepY);
    }
    return Any(written);
}

// The pixels of block `block` within `region`.
PixelRect BlockRect(int block, PixelRect region, int tileX0, int tileY0) {
    constexpr int kSide = 1 << TileScratch::kBlockShift;
    const int x = tileX0 + (block % TileScratch::kBlocksAcross) * kSide;
    const int y = tileY0 + (block / TileScratch::kBlocksAcross) * kSide;
    return {std::max(region.x0, x), std::max(region.y0, y), std::min(region.x1, x + kSide),
            std::min(region.y1, y + kSide)};
}

// The farthest depth stored in a block's pixels within `region` (infinite
// where it has none there), worked out again when depths were written.
float BlockFarthest(TileScratch& s, int block, PixelRect region, int tileX0, int tileY0) {
    if ((s.changedBlocks >> block & 1) == 0) return s.blockFarthest[block];
    const PixelRect r = BlockRect(block, region, tileX0, tileY0);
    Lanes farthest = Splat(std::numeric_limits<float>::infinity());
    for (int py = r.y0; py < r.y1; ++py)
        for (int px = r.x0; px < r.x1; ++px) {
            const float* depth = s.depth[(py - tileY0) * kTileSize + (px - tileX0)];
            for (int h = 0; h < kSampleVectors; ++h) farthest = Min(farthest, Load(depth + 4 * h));
        }
    farthest = Min(farthest, __builtin_shufflevector(farthest, farthest, 2, 3, 0, 1));
    farthest = Min(farthest, __builtin_shufflevector(farthest, farthest, 1, 0, 3, 2));
    s.blockFarthest[block] = farthest[0];
    s.changedBlocks &= ~(1u << block);
    return s.blockFarthest[block];
}

// The fixed-point box of a triangle's corners.
struct CornerBox {
    int32_t left, right, top, bottom;
};

CornerBox BoxOf(const Corners& c) {
    const ScreenVertex &a = c.s[0], &b = c.s[1], &d = c.s[2];
    return {std::min({a.x, b.x, d.x}), std::max({a.x, b.x, d.x}), std::min({a.y, b.y, d.y}),
            std::max({a.y, b.y, d.y})};
}

// The pixels of `r` some sample of which may lie in the box; empty
// (x0 >= x1 or y0 >= y1) when there are none.
PixelRect PixelsOfBox(const CornerBox& box, PixelRect r) {
    const PixelSpan xs = SamplesWithin(box.left, box.right), ys = SamplesWithin(box.top, box.bottom);
    return {std::max(r.x0, xs.first), std::max(r.y0, ys.first), std::min(r.x1, xs.last + 1),
            std::min(r.y1, ys.last + 1)};
}

// Triangles whose box in the tile is smaller than this many pixels are
// rasterised without looking at the blocks' depths: they touch a block or
// two, and working out a block's farthest depth costs about as much as
// rasterising them.
constexpr int kBlockTestArea = 64;

// Rasterises the triangle over the pixels of `r` that it may cover, but
// in the blocks where every stored depth is at least as near as the
// triangle's nearest point in the block (there it would cover nothing);
// answers whether it reached some pixel of `r` not so hidden.
template <Coverage kind>
bool RasterTriangle(Corners c, uint32_t entry, PixelRect r, TileScratch& s, int tileX0, int tileY0) {
    if constexpr (kind != Coverage::opaque) s.coveredCount = 0;
    if (DoubleArea(c.s[0], c.s[1], c.s[2]) < 0) std::swap(c.s[1], c.s[2]);
    const ScreenVertex &a = c.s[0], &b = c.s[1], &d = c.s[2];
    const CornerBox box = BoxOf(c);
    const PixelRect pixels = PixelsOfBox(box, r);
    const int px0 = pixels.x0, px1 = pixels.x1 - 1, py0 = pixels.y0, py1 = pixels.y1 - 1;
    if (px0 > px1 || py0 > py1) return false;
    constexpr int32_t kNarrow = 1 << 14;
    RasterInput t{a, b, d, PlaneOf(a, b, d), {}, entry, box.right - box.left < kNarrow && box.bottom - box.top < kNarrow};
    const float corners = std::max({a.invW, b.invW, d.invW});
    constexpr int kShift = TileScratch::kBlockShift;
    const int bx0 = (px0 - tileX0) >> kShift, bx1 = (px1 - tileX0) >> kShift;
    const int by0 = (py0 - tileY0) >> kShift, by1 = (py1 - tileY0) >> kShift;
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
            t.nearest[by * TileScratch::kBlocksAcross + bx] = NearestInBlock(t.plane, corners, bx, by, tileX0, tileY0);
    if (kind == Coverage::translucentAlone || (px1 - px0 + 1) * (py1 - py0 + 1) < kBlockTestArea) {
        const bool written = RasterRect<kind>(t, px0, py0, px1, py1, s, tileX0, tileY0);
        if (kind == Coverage::opaque && written)
            for (int by = by0; by <= by1; ++by)
                for (int bx = bx0; bx <= bx1; ++bx) s.changedBlocks |= 1u << (by * TileScratch::kBlocksAcross + bx);
        return true;
    }
    // A row of blocks at a time, from the first block not hidden to the last.
    bool reached = false;
    for (int by = by0; by <= by1; ++by) {
        int first = -1, last = -1;
        for (int bx = bx0; bx <= bx1; ++bx) {
            const int block = by * TileScratch::kBlocksAcross + bx;
            if (t.nearest[block] <= BlockFarthest(s, block, r, tileX0, tileY0)) continue;
            if (first < 0) first = bx;
            last = bx;
        }
        if (first < 0) continue;
        reached = true;
        const int x0 = std::max(px0, tileX0 + (first << kShift)),
                  x1 = std::min(px1, tileX0 + ((last + 1) << kShift) - 1);
        const int y0 = std::max(py0, tileY0 + (by << kShift)), y1 = std::min(py1, tileY0 + ((by + 1) << kShift) - 1);
        if (RasterRect<kind>(t, x0, y0, x1, y1, s, tileX0, tileY0) && kind == Coverage::opaque)
            for (int bx = first; bx <= last; ++bx) s.changedBlocks |= 1u << (by * TileScratch::kBlocksAcross + bx);
    }
    return reached;
}

// The mean offset from a pixel's centre, in pixels, of the samples each
// mask names.
struct SampleMean {
    float x, y;
};
constexpr std::array<SampleMean, 1u << kSamples> kSampleMeans = [] {
    std::array<SampleMean, 1u << kSamples> means{};
    for (uint32_t mask = 1; mask < means.size(); ++mask) {
        int sumX = 0, sumY = 0, count = 0;
        for (int k = 0; k < kSamples; ++k)
            if ((mask >> k & 1) != 0) {
                sumX += kSampleOffset[k][0];
                sumY += kSampleOffset[k][1];
                ++count;
            }
        means[mask] = {static_cast<float>(sumX) * (kFixedToPixels / static_cast<float>(count)),
                       static_cast<float>(sumY) * (kFixedToPixels / static_cast<float>(count))};
    }
    return means;
}();

// The point a triangle is shaded at for the samples `mask` names: their
// mean position, the pixel's centre when it covers them all.
void PointOfSamples(int px, int py, uint32_t mask, float& x, float& y) {
    x = static_cast<float>(px) + 0.5f + kSampleMeans[mask].x;
    y = static_cast<float>(py) + 0.5f + kSampleMeans[mask].y;
}

// The shading of a tile's points, each a triangle shaded at the mean of
// the samples it covers in a pixel, once per pixel. First the opaque pass:
// each pixel's samples get the colour of the triangle they show. Then the
// translucent triangles' layers, each shaded into its record. Points wait
// until there are four of them (of any triangles, any pixels, of one
// material where that has maps). A point's colour depends on its triangle
// and position alone, so a pixel's colour does not depend on which points
// were shaded together.
class TileShading {
public:
    TileShading(const TileInputs& in, TileScratch& s) : in_(in), s_(s) {
        for (TriangleShading& slot : s.shading) slot.entry = kNoTriangle;
    }

    // Shades the points still waiting.
    void Finish() { Flush(); }

    // The opaque pass's points for one pixel.
    void Pixel(int at, int px, int py) {
        IntLanes ids[kSampleVectors];
        for (int h = 0; h < kSampleVectors; ++h) ids[h] = LoadInt(s_.id[at] + 4 * h);
        constexpr uint32_t kAll = (1u << kSamples) - 1;
        for (uint32_t left = kAll; left != 0;) {
            // The samples that show the same triangle as the first one left.
            const uint32_t entry = s_.id[at][__builtin_ctz(left)];
            const IntLanes wanted = SplatInt(static_cast<int32_t>(entry));
            uint32_t mask = 0;
            for (int h = 0; h < kSampleVectors; ++h) mask |= static_cast<uint32_t>(MaskBits(ids[h] == wanted)) << (4 * h);
            left &= ~mask;
            if (entry == kNoTriangle)
                Deliver(at, mask, Lanes{});
            else
                Add(SetUp(entry), at, px, py, mask, -1);
        }
    }

    // A translucent triangle's layers, in the pixels its samples in
    // `s.covered` name.
    void Layers(uint32_t entry, int tileX0, int tileY0) {
        const TriangleShading& t = SetUp(entry);
        for (int k = 0; k < s_.coveredCount; ++k) {
            const int at = static_cast<int>(s_.covered[k] >> kSamples);
            const uint32_t mask = s_.covered[k] & ((1u << kSamples) - 1);
            // Filled where it lies: a record built aside and copied in
            // costs more than the rest of the layer's set-up.
            Layer& layer = s_.layers.emplace_back();
            layer.at = static_cast<uint32_t>(at);
            layer.mask = mask;
            std::memcpy(layer.depth, s_.coveredDepth[k], sizeof layer.depth);
            Add(t, at, tileX0 + at % kTileSize, tileY0 + at / kTileSize, mask,
                static_cast<int32_t>(s_.layers.size() - 1));
        }
    }

private:
    // Where a waiting point is delivered: its pixel and its samples there
    // for the opaque pass, or the layer it is the colour of.
    struct Target {
        int at;
        uint32_t mask;
        int32_t layer;  // below 0 in the opaque pass
    };

    // The cached set-up of a triangle, made when its slot holds another;
    // points waiting on the slot's old triangle are shaded first.
    const TriangleShading& SetUp(uint32_t entry) {
        TriangleShading& slot = s_.shading[(entry * 0x9E3779B1u) >> (32 - TileScratch::kShadingBits)];
        if (slot.entry == entry) return slot;
        for (int k = 0; k < count_; ++k)
            if (t_[k] == &slot) {
                Flush();
                break;
            }
        SetUpShading(in_, entry, slot);
        return slot;
    }

    void Add(const TriangleShading& t, int at, int px, int py, uint32_t mask, int32_t layer) {
        // Maps are sampled for four points of one material at a time.
        if (count_ > 0 && t_[0]->material != t.material && (t.mapped || t_[0]->mapped)) Flush();
        t_[count_] = &t;
        PointOfSamples(px, py, mask, x_[count_], y_[count_]);
        target_[count_] = {at, mask, layer};
        if (++count_ == 4) Flush();
    }

    void Deliver(int at, uint32_t mask, Lanes colour) {
        for (uint32_t left = mask; left != 0; left &= left - 1) Store(&s_.colour[at][__builtin_ctz(left)], colour);
    }

    void Flush() {
        if (count_ == 0) return;
        // Lanes left over repeat the last point; their colours are not used.
        for (int k = count_; k < 4; ++k) t_[k] = t_[count_ - 1], x_[k] = x_[count_ - 1], y_[k] = y_[count_ - 1];
        Lanes colours[4];
        ShadeFour(in_, t_, x_, y_, colours);
        for (int k = 0; k < count_; ++k) {
            const Target& p = target_[k];
            if (p.layer >= 0) {
                Store(&s_.layers[static_cast<std::size_t>(p.layer)].colour, colours[k]);
                continue;
            }
            // Opaque points cover what they show wholly.
            colours[k][3] = 1.0f;
            Deliver(p.at, p.mask, colours[k]);
        }
        count_ = 0;
    }

    const TileInputs& in_;
    TileScratch& s_;
    // The points waiting, four lanes as ShadeFour takes them.
    const TriangleShading* t_[4] = {};
    float x_[4] = {}, y_[4] = {};
    Target target_[4] = {};
    int count_ = 0;
};

// A layer's colour, to be blended over what samples show behind it: read
// once for all the samples it covers.
class Over {
public:
    explicit Over(const Premultiplied& front)
        : colour_(Load(&front.colour.x)), keep_(1.0f - __builtin_shufflevector(colour_, colour_, 3, 3, 3, 3)) {}

    void Onto(Premultiplied& behind) const { Store(&behind, colour_ + Load(&behind.colour.x) * keep_); }

private:
    Lanes colour_, keep_;
};

// Whether the layers `order` names, taken in turn, come no farther (1/w
// no smaller) at any sample they cover than one before them there, as
// blending from the farthest on needs.
bool InOrderAtEverySample(const TileScratch& s, const uint32_t* order, uint32_t count) {
    const IntLanes bits = {1, 2, 4, 8};
    Lanes nearest[kSampleVectors];
    for (Lanes& n : nearest) n = Splat(-std::numeric_limits<float>::infinity());
    IntLanes inverted{};
    for (uint32_t i = 0; i < count; ++i) {
        const Layer& layer = s.layers[order[i]];
        for (int h = 0; h < kSampleVectors; ++h) {
            const IntLanes covered = (SplatInt(static_cast<int32_t>(layer.mask >> (4 * h))) & bits) == bits;
            const Lanes depth = Load(layer.depth + 4 * h);
            inverted |= covered & (depth < nearest[h]);
            nearest[h] = Select(covered, Max(nearest[h], depth), nearest[h]);
        }
    }
    return !Any(inverted);
}

// Blends each pixel's layers over its samples, at each sample from the
// farthest to the nearest layer there; layers at one depth keep the order
// of their triangles (farthest first by the sum of their corners'
// distances, then as the scene gives them).
void BlendLayers(TileScratch& s) {
    if (s.layers.empty()) return;
    std::fill_n(s.layerEnd, TileScratch::kArea, 0u);
    for (const Layer& layer : s.layers) ++s.layerEnd[layer.at];
    uint32_t sum = 0;
    for (uint32_t& end : s.layerEnd) {
        const uint32_t count = end;
        end = sum;
        sum += count;
    }
    // Each pixel's start, moved on to its end as its layers are placed.
    s.layerOrder.resize(s.layers.size());
    for (uint32_t k = 0; k < s.layers.size(); ++k) s.layerOrder[s.layerEnd[s.layers[k].at]++] = k;
    uint32_t begin = 0;
    for (int at = 0; at < TileScratch::kArea; ++at) {
        const uint32_t end = s.layerEnd[at];
        if (end == begin) continue;
        Premultiplied(&samples)[kSamples] = s.colour[at];
        uint32_t* const first = s.layerOrder.data() + begin;
        const uint32_t count = end - begin;
        auto blendInTurn = [&] {
            for (uint32_t i = 0; i < count; ++i) {
                const Layer& layer = s.layers[first[i]];
                const Over over(layer.colour);
                for (uint32_t left = layer.mask; left != 0; left &= left - 1) over.Onto(samples[__builtin_ctz(left)]);
            }
        };
        // Layers of neighbouring triangles of one surface share no sample:
        // their order does not matter.
        uint32_t seen = 0, shared = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t mask = s.layers[first[i]].mask;
            shared |= seen & mask;
            seen |= mask;
        }
        if (shared == 0) {
            blendInTurn();
            begin = end;
            continue;
        }
        // The pixel's layers by their depth at their first sample. Layers
        // that do not cross inside the pixel are then in order at every
        // sample they cover, which one pass over their depths confirms, and
        // are blended so; otherwise each sample's layers are put in order
        // of their own.
        auto key = [&s](uint32_t index) {
            const Layer& layer = s.layers[index];
            return layer.depth[__builtin_ctz(layer.mask)];
        };
        if (count > 32) {
            std::stable_sort(first, first + count, [&key](uint32_t p, uint32_t q) { return key(p) < key(q); });
        } else {
            for (uint32_t i = 1; i < count; ++i)
                for (uint32_t j = i; j > 0 && key(first[j]) < key(first[j - 1]); --j) std::swap(first[j], first[j - 1]);
        }
        if (InOrderAtEverySample(s, first, count)) {
            blendInTurn();
            begin = end;
            continue;
        }
        for (int k = 0; k < kSamples; ++k) {
            auto& order = s.sampleLayers;
            order.clear();
            for (uint32_t i = 0; i < count; ++i) {
                const Layer& layer = s.layers[first[i]];
                if ((layer.mask >> k & 1) != 0) order.emplace_back(layer.depth[k], first[i]);
            }
            // Farther first (a smaller 1/w), layers at one depth in the
            // order they came.
            std::stable_sort(order.begin(), order.end(),
                             [](const auto& p, const auto& q) { return p.first < q.first; });
            for (const auto& [depth, index] : order) Over(s.layers[index].colour).Onto(samples[k]);
        }
        begin = end;
    }
    s.layers.clear();
}

uint16_t MaterialOf(const TileInputs& in, uint32_t entry) {
    return (entry & kClippedEntry) != 0 ? in.bins.Clipped(entry).material : in.scene.materialOf[entry];
}

// The sort key of a translucent triangle: the sum of its corners'
// distances, greater for the farther.
float DistanceKey(const Corners& c) { return 1.0f / c.s[0].invW + 1.0f / c.s[1].invW + 1.0f / c.s[2].invW; }

bool SameCorners(const Corners& a, const Corners& b) {
    for (int k = 0; k < 3; ++k)
        if (a.s[k].x != b.s[k].x || a.s[k].y != b.s[k].y || a.s[k].invW != b.s[k].invW) return false;
    return true;
}

bool NoTriangleIn(const FrameBins& bins, std::size_t tile) {
    for (int c = 0; c < bins.ChunkCount(); ++c)
        if (bins.Chunk(c).head[tile] != kNoTriangle) return false;
    return true;
}

// Sets the samples of `region` to show nothing, at the far plane.
void ClearSamples(PixelRect region, TileScratch& s, int tileX0, int tileY0) {
    std::fill_n(s.blockFarthest, TileScratch::kBlocks, s.farthest);
    s.changedBlocks = 0;
    const int width = region.x1 - region.x0;
    for (int py = region.y0; py < region.y1; ++py) {
        const int at = (py - tileY0) * kTileSize + (region.x0 - tileX0);
        std::fill_n(&s.depth[at][0], width * kSamples, s.farthest);
        std::fill_n(&s.id[at][0], width * kSamples, kNoTriangle);
    }
}

}  // namespace

void DrawTile(const TileInputs& in, int tx, int ty, PixelRect region, TileScratch& s, uint8_t* out,
              std::ptrdiff_t stride) {
    const int tileX0 = tx * kTileSize, tileY0 = ty * kTileSize;
    const int width = region.x1 - region.x0;
    const std::size_t tile = static_cast<std::size_t>(ty) * in.bins.TilesX() + tx;
    if (NoTriangleIn(in.bins, tile)) {
        for (int py = region.y0; py < region.y1; ++py)
            std::memset(out + (py - region.y0) * stride, 0, 4 * static_cast<std::size_t>(width));
        return;
    }
    s.farthest = 1.0f / in.lighting.view.farDistance;

    // Opaque triangles first; translucent ones are kept to be blended over
    // them. The samples' depths and entries are cleared once an opaque
    // triangle comes.
    s.translucent.clear();
    bool opaque = false, cleared = false;
    Corners previous{};
    for (int c = 0; c < in.bins.ChunkCount(); ++c) {
        const BinChunk& chunk = in.bins.Chunk(c);
        for (uint32_t b = chunk.head[tile]; b != kNoTriangle; b = chunk.blocks[b].next) {
            const BinBlock& block = chunk.blocks[b];
            for (uint32_t k = 0; k < block.count; ++k) {
                const uint32_t entry = block.entry[k];
                const Corners corners = CornersOf(in, entry);
                if (in.scene.materials[MaterialOf(in, entry)].translucent) {
                    s.translucent.emplace_back(DistanceKey(corners), entry);
                    continue;
                }
                if (!cleared) ClearSamples(region, s, tileX0, tileY0);
                // A copy of the opaque triangle before it has its depth at
                // every sample and wins none: it is nearer nowhere.
                if (cleared && SameCorners(corners, previous)) continue;
                cleared = true;
                previous = corners;
                opaque = RasterTriangle<Coverage::opaque>(corners, entry, region, s, tileX0, tileY0) || opaque;
            }
        }
    }
    // Neighbouring pixels mostly show a few neighbouring triangles: their
    // set-ups are kept, in slots picked by a hash of their entries.
    TileShading shading(in, s);
    for (int py = region.y0; py < region.y1; ++py) {
        const int rowStart = (py - tileY0) * kTileSize - tileX0;
        if (!opaque) {
            // Every field of a cleared sample is 0.0f, all bits clear.
            std::memset(static_cast<void*>(&s.colour[rowStart + region.x0][0]), 0,
                        sizeof(s.colour[0]) * static_cast<std::size_t>(width));
            continue;
        }
        for (int px = region.x0; px < region.x1; ++px) shading.Pixel(rowStart + px, px, py);
    }
    // Sorted farthest first, so that a tile with more layers than a batch
    // holds blends its farther triangles' layers first.
    std::stable_sort(s.translucent.begin(), s.translucent.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // A batch ends where the boxes of its triangles over the whole tile
    // would hold more pixels than a batch has layers: that bounds the
    // layers of any part of the tile, and every band that draws a part of
    // it ends its batches after the same triangles, which the layers the
    // part holds would not (its layers at a sample would be blended in
    // other goes, in another order).
    const PixelRect wholeTile{tileX0, tileY0, tileX0 + kTileSize, tileY0 + kTileSize};
    std::size_t batchPixels = 0;
    s.layers.clear();
    for (const auto& [key, entry] : s.translucent) {
        const Corners corners = CornersOf(in, entry);
        const PixelRect box = PixelsOfBox(BoxOf(corners), wholeTile);
        const auto boxPixels = static_cast<std::size_t>(std::max(box.x1 - box.x0, 0) * std::max(box.y1 - box.y0, 0));
        if (batchPixels + boxPixels > TileScratch::kLayerBatch) {
            shading.Finish();
            BlendLayers(s);
            batchPixels = 0;
        }
        batchPixels += boxPixels;
        if (cleared)
            RasterTriangle<Coverage::translucent>(corners, entry, region, s, tileX0, tileY0);
        else
            RasterTriangle<Coverage::translucentAlone>(corners, entry, region, s, tileX0, tileY0);
        if (s.coveredCount != 0) shading.Layers(entry, tileX0, tileY0);
    }
    shading.Finish();
    BlendLayers(s);
    for (int py = region.y0; py < region.y1; ++py) {
        uint8_t* row = out + (py - region.y0) * stride;
        const int rowStart = (py - tileY0) * kTileSize - tileX0;
        for (int px = region.x0; px < region.x1; ++px) WritePixel(s.colour[rowStart + px], row + 4 * (px - region.x0));
    }
}

}  // namespace rt3d
