// Shading the points a tile's visibility buffer names: a triangle's set-up
// (its weights, normals, texture coordinates and material), then one point
// at a time, or four points (of any triangles the fast path takes) at once
// with SSE. Both paths compute each value with the same operations in the
// same order, so a pixel's colour does not depend on its neighbours or on
// which path drew it.
// Then the resolve of a pixel's samples into its bytes.
#pragma once

#include <cstdint>

#include "platform/runtime/core/tile_raster.h"

namespace rt3d {

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t);

// The triangle's shaded colour at image point (x, y), in pixels.
Shaded ShadeAt(const TileInputs& in, const TriangleShading& t, float x, float y);

// Whether ShadeFour takes pixels of this triangle under this frame's
// lighting: lit by directional lights alone.
bool FourAtOnce(const FrameLighting& lighting, const TriangleShading& t);

// Four image points (x, y), one triangle set-up each, all of triangles
// that FourAtOnce takes, and of one material where that has maps drawn;
// their colours and alphas, as ShadeAt gives them.
void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&x)[4], const float (&y)[4],
               Shaded (&out)[4]);

// Writes a pixel's blue, green, red and alpha from its samples: the colour
// of what covers it, and how much of it is covered.
void WritePixel(const Premultiplied (&samples)[kSamples], uint8_t* out);

}  // namespace rt3d
