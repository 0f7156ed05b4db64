#include "bench/runtime_drive.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include "platform/runtime/instance/runtime_exports.h"
#endif

#include "protocol/runtime_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Exports {
    CreateInstanceProc create = nullptr;
    RetireInstanceProc retire = nullptr;
};

#if defined(_WIN32)
// required\rt3d.dll beside this program, where the plug-in loads it from.
Exports LoadExports() {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L'\\') + 1);
    HMODULE module = LoadLibraryExW((folder + L"required\\rt3d.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return {};
    return {reinterpret_cast<CreateInstanceProc>(reinterpret_cast<void*>(GetProcAddress(module, kCreateInstanceExport))),
            reinterpret_cast<RetireInstanceProc>(reinterpret_cast<void*>(GetProcAddress(module, kRetireInstanceExport)))};
}
void SetThreads(int threads) { _putenv_s("RT3D_THREADS", std::to_string(threads).c_str()); }
#else
Exports LoadExports() { return {V4CCreateInstanceRT, V4CRetireInstanceRT}; }
void SetThreads(int threads) { setenv("RT3D_THREADS", std::to_string(threads).c_str(), 1); }
#endif

// The scene stream: its bytes are the scene's address.
class AddressStream final : public V4CRuntimeStream {
public:
    explicit AddressStream(const Scene* scene) : scene_(scene) { SetName(u"C:\\bench\\knot.obj.p3d"); }
    void Destroy(uint32_t) override {}
    int32_t AddRef() override { return 2; }
    int32_t Release() override { return 1; }
    uint32_t Read(void* destination, uint32_t length) override {
        if (position_ + length > sizeof scene_) return 0;
        std::memcpy(destination, reinterpret_cast<const uint8_t*>(&scene_) + position_, length);
        position_ += length;
        return length;
    }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t) override { return position_ = static_cast<uint32_t>(offset); }
    int64_t Tell() override { return position_; }
    int64_t Size() override { return sizeof scene_; }

private:
    const Scene* scene_;
    uint32_t position_ = 0;
};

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

}  // namespace

std::unique_ptr<DrivenRuntime> DrivenRuntime::Open(const Scene* scene, const BenchCamera& camera, int width,
                                                   int height, int threads) {
    static const Exports exports = LoadExports();
    if (exports.create == nullptr || exports.retire == nullptr) return nullptr;
    SetThreads(threads);
    std::unique_ptr<DrivenRuntime> d(new DrivenRuntime());
    d->instance_ = exports.create();
    d->retire_ = exports.retire;
    d->width_ = width;
    d->height_ = height;
    if (d->instance_ == nullptr) return nullptr;
    RuntimeInstance& r = *d->instance_;
    if (r.Initialise(0) == 0 || r.SetViewport(nullptr, 0, 0, width, height, width, height, 0, 0, 10, 10) == 0)
        return nullptr;
    DeviceRecord device{};
    r.GetDefaultDevice(&device);
    r.SelectDevice(device.deviceId);
    AddressStream stream(scene);
    const Clock::time_point start = Clock::now();
    if (r.ReadScene(&stream, 0, 0) == 0) return nullptr;
    d->readMilliseconds_ = MillisecondsSince(start);
    r.PostLoadSetup(0, 1, -1);
    r.SetNamedMode(u"Rotate", 0);
    const int32_t one = 1, minusTwo = -2;
    const double levels[4] = {0.7, 0.7, 0.7, 0.7};
    r.SetProperty(kPropertyLightingMode, &one);
    r.SetProperty(kPropertyAmbientLevels, levels);
    r.SetProperty(kPropertyLightingMode, &minusTwo);
    CameraRecord fetched{};
    r.GetProperty(kPropertyCamera, &fetched, 0);
    d->camera_ = RecordOf(camera, fetched);
    d->image_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return d;
}

DrivenRuntime::~DrivenRuntime() {
    if (instance_ != nullptr) retire_(instance_);
}

double DrivenRuntime::DrawFrame(int bands) {
    RuntimeInstance& r = *instance_;
    const int bandRows = (height_ + bands - 1) / bands;
    const Clock::time_point start = Clock::now();
    r.SetProperty(kPropertyCamera, &camera_);
    for (int top = 0; top < height_; top += bandRows) {
        const int rows = std::min(bandRows, height_ - top);
        DeviceRecord current{};
        r.GetCurrentDevice(&current);
        if (current.deviceKind == 0) {
            for (uint32_t i = 0, count = r.GetDeviceCount(); i < count; ++i) {
                DeviceRecord d{};
                r.GetDeviceInfo(i, &d);
                if (std::memcmp(d.deviceName, "Software", 9) == 0) r.SelectDevice(d.deviceId);
            }
            r.CommitDevice();
        }
        const double renderValue = 0.0;
        const uint8_t progressive = 0;
        r.SetProperty(kPropertyBandValue, &renderValue);
        r.SetProperty(kPropertyProgressive, &progressive);
        r.SetViewport(nullptr, 0, 0, width_, height_, width_, height_, 0, top, width_, rows);
        const RenderTarget target{width_, rows, width_ * 4, image_.data() + static_cast<std::size_t>(top) * width_ * 4};
        r.RenderToMemory(&target);
    }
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
