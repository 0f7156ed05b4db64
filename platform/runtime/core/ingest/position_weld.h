// Positions that a file repeats under other indices, found: along the seams
// of its texture a file names one place under several indices, and the
// surface must not part there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/core/ingest/preparation_blocks.h"
#include "platform/runtime/core/math/vector_math.h"

namespace rt3d {

// For each position, the first used one at the same place in the renderer's
// floats (+0 and -0 being one place), itself when there is none before it;
// positions whose `used` flag is clear are left to themselves.
SceneArray<uint32_t> WeldPositions(const SceneArray<F3>& placed, const std::vector<uint8_t>& used, WorkerPool& pool);

}  // namespace rt3d
