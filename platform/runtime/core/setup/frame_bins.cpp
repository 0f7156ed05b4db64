/*
 * Sorts one image's triangles into screen tiles in two parallel passes. The first projects the
 * scene's vertices into screen_; the second looks them up by index in no fixed order, so it needs
 * the first complete. Binning splits the triangles into contiguous chunks, and each task writes
 * only to its own BinChunk, which spares it locks. Triangles that cross the near plane or the
 * guard band are binned as clipped pieces, kept in the chunk.
 */
#include "platform/runtime/core/setup/frame_bins.h"

#include <algorithm>

#include "platform/runtime/core/setup/screen_projection.h"
#include "platform/runtime/core/setup/triangle_clip.h"

namespace rt3d {
namespace {

constexpr uint32_t kVerticesPerTask = 16384;
constexpr uint32_t kMinTrianglesPerChunk = 4096;

// SamplesWithin clamped to 0..limit-1.
inline PixelSpan ClampedSamplesWithin(int32_t low, int32_t high, int limit) {
    const PixelSpan span = SamplesWithin(low, high);
    // A span wholly off the image comes out empty: with a limit of 100, pixels 120..130 become
    // 120..99.
    return {std::max(span.first, 0), std::min(span.last, limit - 1)};
}

class ChunkBinner {
public:
    ChunkBinner(BinChunk& chunk, int tilesX, int width, int height)
        : chunk_(chunk), tilesX_(tilesX), width_(width), height_(height) {}

    // Bins a triangle that lies wholly in front of the near plane and inside
    // the guard band, unless it faces away and may not or covers no pixel
    // sample.
    void Add(uint32_t entry, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool oneSided) {
        const int64_t area = DoubleArea(a, b, c);
        if (area == 0 || (oneSided && area > 0)) return;
        const PixelSpan xs = ClampedSamplesWithin(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), width_);
        if (xs.first > xs.last) return;
        const PixelSpan ys = ClampedSamplesWithin(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}), height_);
        if (ys.first > ys.last) return;
        // The tiles come from the bounding box, so a thin diagonal triangle is also listed where
        // it covers nothing. Pixels 30..70 give tile columns 0..2.
        for (int ty = ys.first >> kTileShift; ty <= ys.last >> kTileShift; ++ty)
            for (int tx = xs.first >> kTileShift; tx <= xs.last >> kTileShift; ++tx)
                Append(static_cast<uint32_t>(ty * tilesX_ + tx), entry);
    }

private:
    void Append(uint32_t tile, uint32_t entry) {
        uint32_t block = chunk_.tail[tile];
        // kNoTriangle is tested first because it is no valid index into blocks.
        if (block == kNoTriangle || chunk_.blocks[block].count == BinBlock::kEntries) {
            // New blocks go after the tail, which keeps a tile's entries in the order they were
            // added.
            const auto fresh = static_cast<uint32_t>(chunk_.blocks.size());
            chunk_.blocks.push_back(BinBlock{kNoTriangle, 0, {}});
            if (block == kNoTriangle)
                chunk_.head[tile] = fresh;
            else
                chunk_.blocks[block].next = fresh;
            chunk_.tail[tile] = fresh;
            block = fresh;
        }
        // Taken only now, as the push_back above may move the blocks; links are indices for the
        // same reason.
        BinBlock& b = chunk_.blocks[block];
        b.entry[b.count++] = entry;
    }

    BinChunk& chunk_;
    int tilesX_, width_, height_;
};

}  // namespace

void FrameBins::Build(const PreparedScene& scene, const View& view, int width, int height, WorkerPool& pool) {
    // A build that throws half way (memory running out) must not leave
    // bins that seem to match the new view.
    valid_ = false;
    // Transform and BinRange read these members, so they are set before either runs.
    view_ = view;
    width_ = width;
    height_ = height;
    tilesX_ = (width + kTileSize - 1) >> kTileShift;
    tilesY_ = (height + kTileSize - 1) >> kTileShift;
    Transform(scene, pool);

    const uint32_t triangles = scene.TriangleCount();
    const uint32_t wanted = pool.Threads() > 1 ? static_cast<uint32_t>(2 * pool.Threads()) : 1u;
    // Eight threads and 20000 triangles want 16 chunks but get 5, of 4000 triangles each. The
    // lower bound of 1 keeps the division below valid for an empty scene.
    chunkUsed_ = std::clamp(std::min(wanted, (triangles + kMinTrianglesPerChunk - 1) / kMinTrianglesPerChunk), 1u,
                            static_cast<uint32_t>(kMaxChunks));
    // Grown before the tasks take references into it and never shrunk here, so chunks from
    // chunkUsed_ on may hold an earlier image's lists.
    if (chunks_.size() < chunkUsed_) chunks_.resize(chunkUsed_);
    const std::size_t tiles = static_cast<std::size_t>(tilesX_) * tilesY_;
    const uint32_t per = (triangles + chunkUsed_ - 1) / chunkUsed_;
    pool.Run(chunkUsed_, [&](uint32_t c, int) {
        BinChunk& chunk = chunks_[c];
        chunk.head.assign(tiles, kNoTriangle);
        chunk.tail.assign(tiles, kNoTriangle);
        chunk.blocks.clear();
        chunk.clipped.clear();
        const uint32_t first = std::min(triangles, c * per);
        BinRange(scene, static_cast<int>(c), first, std::min(triangles, first + per));
    });
    valid_ = true;
}

std::size_t FrameBins::DataBytes() const {
    std::size_t bytes = screen_.capacity() * sizeof(ScreenVertex);
    for (const BinChunk& c : chunks_)
        bytes += (c.head.capacity() + c.tail.capacity()) * 4 + c.blocks.capacity() * sizeof(BinBlock) +
                 c.clipped.capacity() * sizeof(ClippedTriangle);
    return bytes;
}

void FrameBins::Transform(const PreparedScene& scene, WorkerPool& pool) {
    const auto count = static_cast<uint32_t>(scene.vertices.size());
    screen_.Grow(count);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    pool.Run((count + kVerticesPerTask - 1) / kVerticesPerTask, [&](uint32_t task, int) {
        // Tasks write separate ranges of screen_: 40000 vertices make 3 tasks, the last covering
        // 32768..39999.
        const uint32_t first = task * kVerticesPerTask, end = std::min(count, first + kVerticesPerTask);
        for (uint32_t i = first; i < end; ++i)
            screen_[i] = Project(view_, ToCamera(view_, scene.vertices[i].position), w, h);
    });
}

void FrameBins::BinRange(const PreparedScene& scene, int chunkIndex, uint32_t first, uint32_t end) {
    BinChunk& chunk = chunks_[chunkIndex];
    ChunkBinner binner(chunk, tilesX_, width_, height_);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const uint32_t* indices = scene.indices.data();
    for (uint32_t t = first; t < end; ++t) {
        const ScreenVertex& a = screen_[indices[3 * t]];
        const ScreenVertex& b = screen_[indices[3 * t + 1]];
        const ScreenVertex& c = screen_[indices[3 * t + 2]];
        // Skipped only if all three corners share a flag; one behind the near plane and two beyond
        // the far distance stay in.
        if ((a.flags & b.flags & c.flags & (kBehindNear | kBeyondFar)) != 0) continue;
        const uint16_t material = scene.materialOf[t];
        const bool oneSided = !scene.materials[material].twoSided;
        // Project leaves x and y at 0 under these two flags, so such corners cannot be binned as
        // they are. kBeyondFar alone does not lead to clipping.
        if (((a.flags | b.flags | c.flags) & (kBehindNear | kOutsideGuard)) == 0) {
            binner.Add(t, a, b, c, oneSided);
            continue;
        }
        ClipCorner corners[3];
        for (int k = 0; k < 3; ++k) {
            const RenderVertex& v = scene.vertices[indices[3 * t + k]];
            corners[k] = {ToCamera(view_, v.position), v.normal, v.u, v.v};
        }
        const ClipPolygon piece = ClipTriangle(view_, corners, w, h);
        // A fan around corner 0: five corners give 0 1 2, 0 2 3 and 0 3 4. Fewer than three give
        // nothing.
        for (int k = 1; k + 1 < piece.count; ++k) {
            if (chunk.clipped.size() >= kClippedIndexMask) break;  // no room for more pieces in this chunk
            ClippedTriangle tri;
            const int pick[3] = {0, k, k + 1};
            bool inside = true;
            for (int j = 0; j < 3; ++j) {
                const ClipCorner& corner = piece.corner[pick[j]];
                tri.corner[j] = Project(view_, corner.at, w, h);
                inside = inside && (tri.corner[j].flags & (kBehindNear | kOutsideGuard)) == 0;
                tri.normal[j] = corner.normal;
                tri.u[j] = corner.u;
                tri.v[j] = corner.v;
            }
            if (!inside) continue;
            tri.material = material;
            // Worked out before push_back, so the size is the new piece's index: piece 5 of chunk
            // 3 becomes 0x83000005. Add may still drop the piece, which then stays in clipped with
            // no tile naming it.
            const uint32_t entry = kClippedEntry | (static_cast<uint32_t>(chunkIndex) << kChunkShift) |
                                   static_cast<uint32_t>(chunk.clipped.size());
            chunk.clipped.push_back(tri);
            binner.Add(entry, tri.corner[0], tri.corner[1], tri.corner[2], oneSided);
        }
    }
}

}  // namespace rt3d
