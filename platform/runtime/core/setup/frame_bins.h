// Built on the host's thread, through the instance, at the first band of an
// image, which hands the transform and the binning to the drawing threads;
// a stage of its own because its result holds for every band of the image.
//
// One image's geometry: every vertex transformed to the screen, every
// triangle culled, clipped where it needs to be and sorted into the tiles it
// touches. It stays valid for every band of that image (same size, same
// view, same scene), so an image drawn in bands transforms and bins once.
//
// Screen positions are fixed point with 4 fractional bits, sampled at
// kSamples points in each pixel; integer edge functions make coverage exact,
// watertight and independent of which band or tile evaluates them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/setup/camera.h"
#include "platform/runtime/core/setup/screen_projection.h"
#include "threads/worker_pool.h"

namespace rt3d {

inline constexpr int kTileShift = 5;
inline constexpr int kTileSize = 1 << kTileShift;

// The coverage samples of a pixel, a build setting (RT3D_SAMPLES): eight
// ship, four make a build timed like for like against renderers that offer
// no more. Each pattern is in subpixels from the pixel's centre, and each
// column and each row of a grid of as many cells a side over the pixel
// holds one of its samples, so that edges near horizontal or vertical get
// as many levels as there are samples. Of such patterns at eight, one whose
// samples stay near the centre (within 0.45 pixels) and leave no wide gap
// along any direction, so that edges of every slope get nearly as many; at
// four, the usual rotated grid (within 0.4 pixels). A pixel's samples are
// handled as vectors of four lanes.
inline constexpr int kSamples = RT3D_SAMPLES;
static_assert(kSamples == 4 || kSamples == 8, "the runtime draws 4 or 8 samples a pixel");
inline constexpr int kSampleVectors = kSamples / 4;
#if RT3D_SAMPLES == 8
inline constexpr int kSampleOffset[kSamples][2] = {{-1, 7}, {1, -7}, {7, 1}, {-7, -1},
                                                   {-5, 3}, {5, -3}, {-3, -5}, {3, 5}};
#else
inline constexpr int kSampleOffset[kSamples][2] = {{-2, 6}, {2, -6}, {6, 2}, {-6, -2}};
#endif
// The farthest any sample lies from its pixel's centre along either axis.
inline constexpr int kSampleReach = [] {
    int reach = 0;
    for (const auto& offset : kSampleOffset)
        for (const int along : offset) reach = std::max(reach, along < 0 ? -along : along);
    return reach;
}();

// The pixels some sample of which may lie within [low, high] (fixed
// point); empty when first > last.
struct PixelSpan {
    int first, last;
};
inline PixelSpan SamplesWithin(int32_t low, int32_t high) {
    constexpr int32_t kNearest = kSubpixels / 2 - kSampleReach, kFarthest = kSubpixels / 2 + kSampleReach;
    return {(low - kFarthest + kSubpixels - 1) >> kSubpixelBits, (high - kNearest) >> kSubpixelBits};
}

// Twice the signed area in fixed point; below 0 for triangles that face the
// camera (counter-clockwise seen from the front, with y growing downwards).
// Small triangles, nearly all of them, take 32-bit products: below 2^14
// subpixels a side, each stays under 2^28.
inline int64_t DoubleArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    const int32_t x1 = b.x - a.x, y1 = b.y - a.y, x2 = c.x - a.x, y2 = c.y - a.y;
    constexpr uint32_t kNarrow = 1u << 14;
    if (static_cast<uint32_t>(x1) + kNarrow < 2 * kNarrow && static_cast<uint32_t>(y1) + kNarrow < 2 * kNarrow &&
        static_cast<uint32_t>(x2) + kNarrow < 2 * kNarrow && static_cast<uint32_t>(y2) + kNarrow < 2 * kNarrow)
        return x1 * y2 - y1 * x2;
    return static_cast<int64_t>(x1) * y2 - static_cast<int64_t>(y1) * x2;
}

// A piece of a triangle that crossed the near plane or the guard band,
// with its own corners.
struct ClippedTriangle {
    ScreenVertex corner[3];
    F3 normal[3];
    float u[3], v[3];
    uint16_t material;
};

// A triangle as the bins and the visibility buffer name it: a scene
// triangle's index, or a clipped piece by its chunk and place.
inline constexpr uint32_t kClippedEntry = 0x80000000u;
inline constexpr int kChunkShift = 24;
inline constexpr uint32_t kClippedIndexMask = (1u << kChunkShift) - 1;
inline constexpr uint32_t kNoTriangle = 0xFFFFFFFFu;
inline constexpr int kMaxChunks = 64;

struct BinBlock {
    static constexpr int kEntries = 30;
    uint32_t next;
    uint32_t count;
    uint32_t entry[kEntries];
};

// Tile lists of one chunk: a contiguous run of the scene's triangles,
// binned by one task, in triangle order.
struct BinChunk {
    std::vector<uint32_t> head, tail;  // per tile, into blocks; kNoTriangle when empty
    std::vector<BinBlock> blocks;
    std::vector<ClippedTriangle> clipped;
};

class FrameBins {
public:
    // Transforms and bins `scene` for an image of width x height seen
    // through `view`.
    void Build(const PreparedScene& scene, const View& view, int width, int height, WorkerPool& pool);

    bool Matches(const View& view, int width, int height) const {
        return valid_ && width == width_ && height == height_ && view == view_;
    }
    void Invalidate() { valid_ = false; }

    std::size_t DataBytes() const;

    int TilesX() const { return tilesX_; }
    int TilesY() const { return tilesY_; }
    int ChunkCount() const { return static_cast<int>(chunkUsed_); }
    const BinChunk& Chunk(int c) const { return chunks_[c]; }
    const ScreenVertex& Screen(uint32_t vertex) const { return screen_[vertex]; }
    // The clipped piece an entry with kClippedEntry names.
    const ClippedTriangle& Clipped(uint32_t entry) const {
        return chunks_[(entry >> kChunkShift) & (kMaxChunks - 1)].clipped[entry & kClippedIndexMask];
    }
    const View& ViewUsed() const { return view_; }

private:
    void Transform(const PreparedScene& scene, WorkerPool& pool);
    void BinRange(const PreparedScene& scene, int chunk, uint32_t first, uint32_t end);

    View view_;
    int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
    bool valid_ = false;
    // Written by the drawing threads, which touch its fresh pages first;
    // cleared on the calling thread, the 8 MB of a 1M-triangle scene cost as
    // much as the transform itself.
    SceneArray<ScreenVertex> screen_;
    std::vector<BinChunk> chunks_;
    uint32_t chunkUsed_ = 0;
};

}  // namespace rt3d
