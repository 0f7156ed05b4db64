// Called on the host's thread, through the instance, once a band; it waits
// for the drawing threads that draw the band's tiles, so nothing runs on
// them once a band is done.
//
// The renderer of one runtime instance: the prepared scene, its decoded
// maps, the drawing threads and the binned geometry of the image being
// drawn. Draw() is called once per band; the bins are rebuilt only when the
// image size, the view or the scene changed since the previous band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/core/raster/tile_raster.h"
#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/setup/frame_bins.h"
#include "platform/runtime/core/shade/lighting.h"
#include "platform/runtime/core/texture/texture.h"
#include "threads/worker_pool.h"

namespace rt3d {

// Where a band's pixels go: `pixels` is the band's first pixel (image
// column `band.x0`, row `band.y0`), rows `stride` bytes apart.
struct BandTarget {
    PixelRect band;
    uint8_t* pixels;
    std::ptrdiff_t stride;
};

class Renderer {
public:
    // `threads` as for WorkerPool; the threads start when first used. A
    // Draw that would hold more than `memoryLimit` bytes (as DataBytes
    // counts them) throws std::bad_alloc, as a failed allocation would: the
    // way to see what a band that runs out of memory gives.
    explicit Renderer(int threads, std::size_t memoryLimit = SIZE_MAX);
    ~Renderer();

    // The drawing threads, started on first use.
    WorkerPool& Pool();

    void SetScene(PreparedScene scene);
    PreparedScene& Scene() { return scene_; }
    // Decoded maps, which the scene's materials name by index.
    std::vector<Texture>& Textures() { return textures_; }
    // Lets the decoded maps go: the scene is drawn as if it named none.
    void DropMaps();

    // The next Draw starts a new image: its geometry is transformed and
    // binned again even if nothing about it changed.
    void NewImage() { bins_.Invalidate(); }

    // Bytes the renderer holds for the scene and the image being drawn.
    std::size_t DataBytes() const;

    // Draws the band of an image of width x height.
    void Draw(const View& view, int width, int height, const ShadingSettings& settings, const BandTarget& target);

private:
    int threads_;
    std::size_t memoryLimit_;
    std::unique_ptr<WorkerPool> pool_;
    PreparedScene scene_;
    std::vector<Texture> textures_;
    FrameBins bins_;
    std::vector<std::unique_ptr<TileScratch>> scratch_;
};

}  // namespace rt3d
