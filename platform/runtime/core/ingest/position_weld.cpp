#include "platform/runtime/core/ingest/position_weld.h"

#include "platform/runtime/core/ingest/preparation_hashing.h"

namespace rt3d {
namespace {

// Positions are sorted by the high bits of their hash into this many parts,
// each looked up in a table of its own by one thread: the same place falls
// in the same part, and within a part positions are entered in their order,
// so each finds the first of its place whichever thread took the part. One
// table entered by all threads at once cost three times as much.
constexpr uint32_t kPartBits = 6;
constexpr uint32_t kParts = 1u << kPartBits;

// The low bits of a hash pick a slot in a part's table; its part is picked
// from all of its bits, spread into the high ones.
uint32_t PartOf(uint32_t hash) { return (hash * 0x9e3779b1u) >> (32 - kPartBits); }

// A position in a part's table, with its hash: most positions that meet
// in a slot differ, and their hashes tell so without reading the places.
struct Entry {
    uint32_t hash;
    int32_t position;  // -1 for an empty slot
};

// What a thread reuses from one part to the next; on a cache line of its
// own, as the threads change theirs all the time.
struct alignas(64) PartScratch {
    std::vector<Entry> table;
};

}  // namespace

SceneArray<uint32_t> WeldPositions(const SceneArray<F3>& placed, const std::vector<uint8_t>& used, WorkerPool& pool) {
    const Blocks blocks(placed.size());
    const std::size_t blockCount = blocks.Number();
    SceneArray<uint32_t> first(placed.size()), hash(placed.size());
    // Per block, the positions it gives each part; then where they go.
    std::vector<uint32_t> where(blockCount * kParts, 0);
    ForEachBlock(pool, blocks, [&](std::size_t block, int) {
        uint32_t* counts = &where[block * kParts];
        for (std::size_t p = blocks.Begin(block); p < blocks.End(block); ++p) {
            first[p] = static_cast<uint32_t>(p);
            if (used[p] == 0) continue;
            hash[p] = HashOf(placed[p]);
            ++counts[PartOf(hash[p])];
        }
    });
    const std::vector<uint32_t> partStart = PlaceInBuckets(where, blockCount, kParts);
    SceneArray<uint32_t> byPart(partStart.back());
    ForEachBlock(pool, blocks, [&](std::size_t block, int) {
        uint32_t* next = &where[block * kParts];
        for (std::size_t p = blocks.Begin(block); p < blocks.End(block); ++p)
            if (used[p] != 0) byPart[next[PartOf(hash[p])]++] = static_cast<uint32_t>(p);
    });

    std::vector<PartScratch> scratch(static_cast<std::size_t>(pool.Threads()));
    pool.Run(kParts, [&](uint32_t part, int thread) {
        std::vector<Entry>& table = scratch[static_cast<std::size_t>(thread)].table;
        const uint32_t begin = partStart[part], end = partStart[part + 1];
        table.assign(TableSize(end - begin), Entry{0, -1});
        const std::size_t mask = table.size() - 1;
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t p = byPart[i];
            const F3& at = placed[p];
            for (std::size_t slot = hash[p] & mask;; slot = (slot + 1) & mask) {
                const Entry other = table[slot];
                if (other.position < 0) {
                    table[slot] = {hash[p], static_cast<int32_t>(p)};
                    break;
                }
                if (other.hash != hash[p]) continue;
                const F3& o = placed[static_cast<std::size_t>(other.position)];
                if (o.x == at.x && o.y == at.y && o.z == at.z) {
                    first[p] = static_cast<uint32_t>(other.position);
                    break;
                }
            }
        }
    });
    return first;
}

}  // namespace rt3d
