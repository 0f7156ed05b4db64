// Drawing one tile's part of a band: its binned triangles are rasterised
// into a tile-sized depth and visibility buffer, then every covered pixel is
// shaded once and written as blue, green, red, alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/frame_bins.h"
#include "platform/runtime/core/shading.h"
#include "platform/runtime/core/texture.h"

namespace rt3d {

// Image pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int x0, y0, x1, y1;
};

// One drawing thread's buffers for the tile it is working on; rows are
// drawn four pixels at a time, so the last row may be read and written
// (unchanged) up to three pixels past its end.
struct TileScratch {
    float depth[kTileSize * kTileSize + 4];
    uint32_t id[kTileSize * kTileSize + 4];
};

struct TileInputs {
    const FrameBins& bins;
    const PreparedScene& scene;
    const std::vector<Texture>& textures;
    const FrameLighting& lighting;
};

// Draws `region` (within tile tx, ty) into `out`, the address of the
// region's first pixel, rows `stride` bytes apart.
void DrawTile(const TileInputs& in, int tx, int ty, PixelRect region, TileScratch& scratch, uint8_t* out,
              std::ptrdiff_t stride);

}  // namespace rt3d
