/*
 * Finds a triangle's three screen corners: clipped triangles carry their own, others go through
 * the scene's index list.
 */
#include "platform/runtime/core/shade/tile_inputs.h"

#include <cstddef>

namespace rt3d {

Corners CornersOf(const TileInputs& in, uint32_t entry) {
    if ((entry & kClippedEntry) != 0) {
        const ClippedTriangle& t = in.bins.Clipped(entry);
        return {{t.corner[0], t.corner[1], t.corner[2]}};
    }
    // Entry 5 takes indices 15 to 17.
    const uint32_t* index = in.scene.indices.data() + 3 * static_cast<std::size_t>(entry);
    return {{in.bins.Screen(index[0]), in.bins.Screen(index[1]), in.bins.Screen(index[2])}};
}

}  // namespace rt3d
