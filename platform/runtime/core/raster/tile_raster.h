// Called by the drawing threads, one tile each, with a scratch of its own;
// a stage of its own because coverage, depth and blending are decided here
// and nowhere else.
//
// Drawing one tile's part of a band: its opaque triangles are rasterised
// into a tile-sized depth and visibility buffer of kSamples samples a
// pixel (eight as the runtime ships), a triangle skipping the blocks of
// the tile where everything stored is nearer than its nearest point; each
// pixel is shaded once for each triangle its samples show; the translucent
// triangles' layers in front of those samples are then shaded and blended
// over them in the order of their depths at each sample, and the samples
// are resolved into blue, green, red and alpha, the alpha telling how much
// of the pixel is covered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/runtime/core/setup/frame_bins.h"
#include "platform/runtime/core/shade/tile_inputs.h"

namespace rt3d {

// Image pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int x0, y0, x1, y1;
};

// A translucent triangle's part of one pixel: the samples it covers in
// front of the opaque ones, its depth (1/w) at each, and its shaded colour.
struct Layer {
    uint32_t at;    // the pixel's place in the tile
    uint32_t mask;  // a bit for each sample covered
    float depth[kSamples];
    Premultiplied colour;
};

// One drawing thread's buffers for the tile it is working on, a pixel's
// samples side by side (kSampleVectors vectors of four lanes, loaded
// unaligned: the 32-bit Windows heap gives no more than 8-byte alignment).
struct TileScratch {
    static constexpr int kShadingBits = 5;
    static constexpr int kShadingSlots = 1 << kShadingBits;
    static constexpr int kArea = kTileSize * kTileSize;
    // The tile's blocks of 8 x 8 pixels, row by row.
    static constexpr int kBlockShift = 3;
    static constexpr int kBlocksAcross = kTileSize >> kBlockShift;
    static constexpr int kBlocks = kBlocksAcross * kBlocksAcross;
    // The layers blended in one go, each pixel's in the order of their
    // depths; a tile whose translucent triangles' boxes hold more pixels
    // is blended in several goes, one after the other (farthest triangles
    // first), which bounds the memory a stack of translucent triangles
    // takes.
    static constexpr std::size_t kLayerBatch = 16384;
    float depth[kArea][kSamples];
    uint32_t id[kArea][kSamples];
    // The farthest depth stored in each block (within the region drawn);
    // a block whose bit in `changedBlocks` is set has had depths written
    // since that was worked out.
    float blockFarthest[kBlocks];
    uint32_t changedBlocks = 0;
    // The pixels one translucent triangle covers in front of the opaque
    // ones, the first `coveredCount`: each its place in the tile times
    // 2^kSamples plus a bit for each sample covered, and the triangle's
    // depth at each sample.
    uint32_t covered[kArea];
    float coveredDepth[kArea][kSamples];
    int coveredCount = 0;
    float farthest = 0;  // the far plane's depth (1/w)
    // The samples' colours, kept only while translucent triangles are
    // blended over them.
    Premultiplied colour[kArea][kSamples];
    std::vector<std::pair<float, uint32_t>> translucent;  // farthest first once sorted
    std::vector<Layer> layers;
    // The layers by pixel: those of pixel p are layerOrder[layerEnd[p - 1]]
    // up to layerOrder[layerEnd[p]] (from 0 for the first).
    std::vector<uint32_t> layerOrder;
    uint32_t layerEnd[kArea];
    // One sample's layers while they are put in order.
    std::vector<std::pair<float, uint32_t>> sampleLayers;
    TriangleShading shading[kShadingSlots];
};

// Draws `region` (within tile tx, ty) into `out`, the address of the
// region's first pixel, rows `stride` bytes apart.
void DrawTile(const TileInputs& in, int tx, int ty, PixelRect region, TileScratch& scratch, uint8_t* out,
              std::ptrdiff_t stride);

}  // namespace rt3d
