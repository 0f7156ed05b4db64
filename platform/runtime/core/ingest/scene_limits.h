// How much of a scene ingestion reads at most: what a scene of lying or
// enormous records can make the runtime hold, read by the scene as a whole
// and by each mesh as it is cut into triangles.
#pragma once

#include <cstdint>

namespace rt3d {

// The most triangles one scene may give; faces beyond it are skipped.
inline constexpr uint32_t kMaxTriangles = 1u << 27;
// The longest list walked; records beyond it are not read.
inline constexpr int kMaxListLength = 1 << 20;

}  // namespace rt3d
