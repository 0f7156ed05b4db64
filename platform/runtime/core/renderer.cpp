#include "platform/runtime/core/renderer.h"

#include <algorithm>
#include <new>

#include "platform/runtime/core/texture/map_loading.h"

namespace rt3d {

Renderer::Renderer(int threads, std::size_t memoryLimit) : threads_(threads), memoryLimit_(memoryLimit) {}

// The drawing threads end while the scene, its maps and the bins are
// released (the members go after this, the pool last), not after them.
Renderer::~Renderer() {
    if (pool_ != nullptr) pool_->EndWorkers();
}

WorkerPool& Renderer::Pool() {
    if (pool_ == nullptr) {
        pool_ = std::make_unique<WorkerPool>(threads_);
        scratch_.resize(static_cast<std::size_t>(pool_->Threads()));
    }
    return *pool_;
}

void Renderer::SetScene(PreparedScene scene) {
    scene_ = std::move(scene);
    // Materials name textures by index, so the old textures cannot stay beside new materials.
    textures_.clear();
    // Matches compares only the view and the size, so a new scene has to drop the bins itself.
    bins_.Invalidate();
}

void Renderer::DropMaps() {
    std::vector<Texture>().swap(textures_);
    for (PreparedMaterial& m : scene_.materials) {
        for (MapReference& map : m.maps) map.texture = -1;
        SetTranslucency(m, textures_);
    }
}

std::size_t Renderer::DataBytes() const {
    std::size_t bytes = scene_.vertices.capacity() * sizeof(RenderVertex) + scene_.indices.capacity() * 4 +
                        scene_.materialOf.capacity() * 2 + scene_.materials.capacity() * sizeof(PreparedMaterial);
    for (const Texture& t : textures_)
        for (const MipLevel& level : t.levels) bytes += level.rgba.capacity();
    return bytes + bins_.DataBytes();
}

void Renderer::Draw(const View& view, int width, int height, const ShadingSettings& settings,
                    const BandTarget& target) {
    WorkerPool& pool = Pool();
    const PixelRect band = target.band;
    if (band.x0 >= band.x1 || band.y0 >= band.y1) return;
    if (!bins_.Matches(view, width, height)) bins_.Build(scene_, view, width, height, pool);
    if (DataBytes() > memoryLimit_) throw std::bad_alloc();
    const FrameLighting lighting = LightingFor(scene_, view, settings);
    const TileInputs inputs{bins_, scene_, textures_, lighting};

    const int tx0 = band.x0 >> kTileShift, tx1 = (band.x1 - 1) >> kTileShift;
    const int ty0 = band.y0 >> kTileShift, ty1 = (band.y1 - 1) >> kTileShift;
    const int across = tx1 - tx0 + 1;
    const auto tiles = static_cast<uint32_t>(across * (ty1 - ty0 + 1));
    pool.Run(tiles, [&](uint32_t task, int thread) {
        const int tx = tx0 + static_cast<int>(task) % across, ty = ty0 + static_cast<int>(task) / across;
        const PixelRect region{std::max(band.x0, tx * kTileSize), std::max(band.y0, ty * kTileSize),
                               std::min(band.x1, (tx + 1) * kTileSize), std::min(band.y1, (ty + 1) * kTileSize)};
        uint8_t* out = target.pixels + (region.y0 - band.y0) * target.stride + 4 * (region.x0 - band.x0);
        // Made by its own thread at its first tile: a scratch is over 100 KB
        // of fresh memory, whose pages cost the thread that touches them
        // first, and only the threads that draw need one.
        std::unique_ptr<TileScratch>& scratch = scratch_[static_cast<std::size_t>(thread)];
        if (scratch == nullptr) scratch = std::make_unique<TileScratch>();
        DrawTile(inputs, tx, ty, region, *scratch, out, target.stride);
    });
}

}  // namespace rt3d
