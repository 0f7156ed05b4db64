// A triangle's set-up for shading, once per triangle and tile: the planes
// of its weights, normals and texture coordinates over the image, its
// material and, for bump maps, its tangents.
#pragma once

#include <cstdint>

#include "platform/runtime/core/shade/tile_inputs.h"

namespace rt3d {

void SetUpShading(const TileInputs& in, uint32_t entry, TriangleShading& t);

}  // namespace rt3d
