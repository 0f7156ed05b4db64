#include "bench/runtime_drive.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "protocol/runtime_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

CameraRecord RecordOf(const BenchCamera& c, CameraRecord r) {
    const double back[3] = {c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z};
    const double backLength = std::sqrt(back[0] * back[0] + back[1] * back[1] + back[2] * back[2]);
    double b[3], right[3], up[3];
    for (int k = 0; k < 3; ++k) b[k] = back[k] / backLength;
    // right = up x back, then up = back x right.
    right[0] = c.up.y * b[2] - c.up.z * b[1];
    right[1] = c.up.z * b[0] - c.up.x * b[2];
    right[2] = c.up.x * b[1] - c.up.y * b[0];
    const double rightLength = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
    for (double& v : right) v /= rightLength;
    up[0] = b[1] * right[2] - b[2] * right[1];
    up[1] = b[2] * right[0] - b[0] * right[2];
    up[2] = b[0] * right[1] - b[1] * right[0];
    const double position[3] = {c.position.x, c.position.y, c.position.z};
    for (int k = 0; k < 3; ++k) {
        r.viewMatrix[k] = right[k];
        r.viewMatrix[4 + k] = up[k];
        r.viewMatrix[8 + k] = b[k];
        r.viewMatrix[12 + k] = position[k];
    }
    r.fieldOfView = c.verticalFieldOfView;
    r.nearDistance = c.nearDistance;
    r.farDistance = c.farDistance;
    return r;
}

// Answers the benchmark's map whatever it is asked for: it is the only
// file a benchmark scene names.
V4CRuntimeStream* HOSTCALL ServeMap(const char16_t*, void* context) {
    return new runtime_driver::BlockStream(*static_cast<const std::vector<uint8_t>*>(context));
}

}  // namespace

std::unique_ptr<DrivenRuntime> DrivenRuntime::Open(const Scene* scene, const BenchCamera& camera, int width,
                                                   int height, int threads) {
    std::unique_ptr<DrivenRuntime> d(new DrivenRuntime());
    d->instance_ = runtime_driver::NewInstance(threads);
    d->width_ = width;
    d->height_ = height;
    if (d->instance_ == nullptr) return nullptr;
    const Clock::time_point start = Clock::now();
    if (!runtime_driver::LoadScene(*d->instance_, scene, u"C:\\bench\\knot.obj.p3d", width, height)) return nullptr;
    d->readMilliseconds_ = MillisecondsSince(start);
    d->map_ = BenchMapFile();
    d->instance_->SetFileOpener(ServeMap, &d->map_);
    CameraRecord fetched{};
    d->instance_->GetProperty(kPropertyCamera, &fetched, 0);
    d->camera_ = RecordOf(camera, fetched);
    d->image_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return d;
}

double DrivenRuntime::DrawFrame(int bands) {
    const int bandRows = (height_ + bands - 1) / bands;
    const Clock::time_point start = Clock::now();
    instance_->SetProperty(kPropertyCamera, &camera_);
    for (int top = 0; top < height_; top += bandRows)
        runtime_driver::DrawBand(*instance_, width_, height_, top, std::min(bandRows, height_ - top),
                                 image_.data() + static_cast<std::size_t>(top) * width_ * 4, width_ * 4);
    return MillisecondsSince(start);
}

double DrivenRuntime::MedianFrameMilliseconds(int bands) {
    DrawFrame(bands);
    std::vector<double> times;
    double total = 0;
    while (times.size() < 5 || (times.size() < 25 && total < 1000)) {
        times.push_back(DrawFrame(bands));
        total += times.back();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
