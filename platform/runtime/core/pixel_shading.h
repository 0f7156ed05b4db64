// Shading the pixels a tile's visibility buffer names: a triangle's set-up
// (its weights, normals, texture coordinates and material), then one pixel
// at a time, or four neighbouring pixels at once with SSE when they share a
// material the fast path can take. Both paths compute each value with the
// same operations in the same order, so a pixel's colour does not depend on
// its neighbours or on which path drew it.
#pragma once

#include <cstdint>

#include "platform/runtime/core/tile_raster.h"

namespace rt3d {

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t);

// Writes the pixel's blue, green, red and alpha.
void ShadePixel(const TileInputs& in, const TriangleShading& t, int px, int py, uint8_t* out);

// Whether ShadeFour takes pixels of this material under this frame's
// lighting: lit, directional lights only, no diffuse map.
bool FourAtOnce(const FrameLighting& lighting, const PreparedMaterial& material);

// The four pixels px..px+3 of row py, one triangle set-up each, all of
// one material that FourAtOnce takes; `out` is the first pixel's bytes.
void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], int px, int py, uint8_t* out);

}  // namespace rt3d
