// How the scene's preparation shares its work among the drawing threads:
// the records are cut into blocks of whole faces or positions, each block
// is one task, and whatever a block finds is kept apart per block and
// joined in block order afterwards, so that the scene comes out the same,
// bit for bit, whichever thread took which block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/core/scene/scene_array.h"
#include "threads/worker_pool.h"

namespace rt3d {

// Items go to the threads in blocks of at least this many, so that handing
// them out costs little beside the work.
inline constexpr std::size_t kLeastBlock = 4096;
// Some steps keep a count for each pair of a block of faces and a block of
// positions; blocks grow past kLeastBlock so that there are at most this
// many of either, and those counts stay within a few megabytes.
inline constexpr std::size_t kMostBlocks = 1024;

// `count` items cut into blocks of `size`.
struct Blocks {
    std::size_t count = 0;
    std::size_t size = kLeastBlock;

    explicit Blocks(std::size_t items)
        : count(items), size(std::max(kLeastBlock, (items + kMostBlocks - 1) / kMostBlocks)) {}
    std::size_t Number() const { return (count + size - 1) / size; }
    std::size_t Begin(std::size_t block) const { return block * size; }
    std::size_t End(std::size_t block) const { return std::min(count, (block + 1) * size); }
};

// Runs body(block, thread) for every block of `blocks` on the pool.
template <typename Body>
void ForEachBlock(WorkerPool& pool, const Blocks& blocks, Body&& body) {
    pool.Run(static_cast<uint32_t>(blocks.Number()),
             [&](uint32_t block, int thread) { body(static_cast<std::size_t>(block), thread); });
}

// Items that blocks sort into buckets, each block's in order: `counts`
// holds, at [block * buckets + bucket], how many a block gives a bucket,
// and becomes where that block's first item of that bucket goes when the
// buckets lie one after another, each holding its items in block order.
// Answers where each bucket starts, with the total at the end.
inline std::vector<uint32_t> PlaceInBuckets(std::vector<uint32_t>& counts, std::size_t blocks, std::size_t buckets) {
    std::vector<uint32_t> start(buckets + 1);
    uint32_t placed = 0;
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        start[bucket] = placed;
        for (std::size_t block = 0; block < blocks; ++block) {
            const uint32_t n = counts[block * buckets + bucket];
            counts[block * buckets + bucket] = placed;
            placed += n;
        }
    }
    start[buckets] = placed;
    return start;
}

}  // namespace rt3d
