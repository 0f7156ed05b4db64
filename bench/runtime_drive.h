// The runtime driven as the plug-in drives it (tests/runtime's driver), for
// timing: the benchmark's camera set through property 10 and each frame
// drawn band by band into one image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_meshes.h"
#include "protocol/runtime_instance.h"
#include "tests/runtime/runtime_driver.h"

class DrivenRuntime {
public:
    // Null when the library or an instance cannot be had, or the scene is
    // not read. `threads` as RT3D_THREADS takes it. The runtime's file
    // opener answers the benchmark's map.
    static std::unique_ptr<DrivenRuntime> Open(const Scene* scene, const BenchCamera& camera, int width, int height,
                                               int threads);
    DrivenRuntime(const DrivenRuntime&) = delete;
    DrivenRuntime& operator=(const DrivenRuntime&) = delete;

    // Milliseconds that ReadScene took (the scene's preparation).
    double ReadMilliseconds() const { return readMilliseconds_; }

    // One frame in bands of height / `bands` rows, rounded up, into the
    // whole image (4 bytes per pixel, blue, green, red, alpha); answers its
    // milliseconds. Each frame sets the camera again, which starts a new
    // image: nothing is kept from the frame before.
    double DrawFrame(int bands);
    // The median of about a second's worth of frames (5 to 25), after one
    // that is not counted.
    double MedianFrameMilliseconds(int bands);

    const std::vector<uint8_t>& Image() const { return image_; }
    RuntimeInstance& Instance() { return *instance_; }

private:
    DrivenRuntime() = default;
    runtime_driver::OwnedInstance instance_;
    CameraRecord camera_{};
    int width_ = 0, height_ = 0;
    double readMilliseconds_ = 0;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> map_;
};
