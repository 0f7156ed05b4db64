/*
 * Loads a scene into a runtime instance, draws it band by band into one image and times both. Open
 * prepares what every later frame reuses: the instance, the camera record and the image buffer.
 */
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

// Rows 0 to 2 take the camera's axes and row 3 its position. The fourth entry of each row, and
// whatever else is not set here, keeps the value passed in.
CameraRecord RecordOf(const BenchCamera& c, CameraRecord r) {
    const BenchCameraAxes axes = CameraAxes(c);
    const Vec3 rows[] = {axes.right, axes.up, axes.back, c.position};
    for (int row = 0; row < 4; ++row) {
        r.viewMatrix[4 * row] = rows[row].x;
        r.viewMatrix[4 * row + 1] = rows[row].y;
        r.viewMatrix[4 * row + 2] = rows[row].z;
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
    // The opener keeps a pointer to a member, which stays valid when the unique_ptr is moved
    // because the object itself does not.
    d->instance_->SetFileOpener(ServeMap, &d->map_);
    CameraRecord fetched{};
    d->instance_->GetProperty(kPropertyCamera, &fetched, 0);
    d->camera_ = RecordOf(camera, fetched);
    d->image_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return d;
}

double DrivenRuntime::DrawFrame(int bands) {
    // Rounded up so that the bands cover every row; the last may be shorter, and there may be
    // fewer than asked. 100 rows in 16 bands give 7 rows each: 14 full bands and one of 2.
    const int bandRows = (height_ + bands - 1) / bands;
    const Clock::time_point start = Clock::now();
    instance_->SetProperty(kPropertyCamera, &camera_);
    for (int top = 0; top < height_; top += bandRows)
        runtime_driver::DrawBand(*instance_, width_, height_, top, std::min(bandRows, height_ - top),
                                 image_.data() + static_cast<std::size_t>(top) * width_ * 4, width_ * 4);
    return MillisecondsSince(start);
}

// The first frame is drawn untimed. Then at least 5 are timed, and up to 25 while their total is
// under a second: frames of 300 ms stop at 5, of 10 ms at 25. An even count yields the upper of
// the two middle times.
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
