#include "reader/growth_guess.h"

#include <algorithm>
#include <limits>

namespace {

// Below this, doubling costs next to nothing and small files stay exact.
constexpr int32_t kFewEntries = 4096;
constexpr double kMostGrowth = 16.0;

}  // namespace

int32_t GrowthGuess(int32_t count, int64_t firstOffset, int64_t offset, int64_t fileSize) {
    if (count < kFewEntries || offset <= firstOffset || fileSize <= offset) return 0;
    const double rate = static_cast<double>(count) / static_cast<double>(offset - firstOffset);
    const double expected = count + rate * static_cast<double>(fileSize - offset);
    // A little more, so that a file that keeps its rate ends within it.
    const double room = std::min({expected * 1.0625, kMostGrowth * count,
                                  static_cast<double>(std::numeric_limits<int32_t>::max())});
    return room > 2.0 * count ? static_cast<int32_t>(room) : 0;
}
