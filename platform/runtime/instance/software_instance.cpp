/*
 * Answers the host's calls by keeping the scene, camera, viewport, devices and light settings, and
 * draws one band of the image at a time into the caller's memory. ReadScene fills the renderer,
 * SetViewport fixes the band, and RenderToMemory draws it, loading texture maps and building the
 * view only when they are out of date. Calls that change what these depend on clear mapsLoaded_ or
 * view_, and the next Draw makes them again. Until a scene is ready, a band is filled with zeros.
 */
#include "platform/runtime/instance/software_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/core/ingest/scene_ingest.h"
#include "platform/runtime/core/setup/camera.h"

namespace rt3d {
namespace {

struct DeviceEntry {
    const char* name;
    int32_t id;
    uint8_t kind;
};
constexpr DeviceEntry kDevices[] = {{"Default", 0, 0}, {"Software", 1, 1}};
constexpr uint32_t kDeviceCount = sizeof kDevices / sizeof kDevices[0];

void Describe(const DeviceEntry& entry, DeviceRecord* device) {
    // Zeroing first and copying at most one byte less than the field keeps the name terminated,
    // and leaves no old bytes in the caller's record.
    std::memset(device, 0, sizeof *device);
    std::strncpy(device->deviceName, entry.name, sizeof device->deviceName - 1);
    device->deviceId = entry.id;
    device->deviceKind = entry.kind;
}

const DeviceEntry* DeviceById(int32_t id) {
    for (const DeviceEntry& d : kDevices)
        if (d.id == id) return &d;
    return nullptr;
}

// Compares the last four units, folding only ASCII capitals: "A.P3D" has length 5, so units 1 to 4
// are folded and match. A null or shorter name does not.
bool EndsWithSceneSuffix(const char16_t* name) {
    if (name == nullptr) return false;
    std::size_t length = 0;
    while (name[length] != 0) ++length;
    static constexpr char16_t kSuffix[] = u".p3d";
    constexpr std::size_t kSuffixLength = 4;
    if (length < kSuffixLength) return false;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        char16_t c = name[length - kSuffixLength + i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kSuffix[i]) return false;
    }
    return true;
}

// Runs an operation so that nothing it throws leaves the runtime.
template <typename Result, typename Body>
Result Guarded(Result failed, Body&& body) {
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

template <typename Body>
void Guarded(Body&& body) {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

SoftwareInstance::SoftwareInstance(int threads, std::size_t drawingMemoryLimit)
    : renderer_(threads, drawingMemoryLimit), camera_(FramingCamera(Bounds{})) {}

uint8_t SoftwareInstance::Initialise(int32_t) { return 1; }

void SoftwareInstance::SetMessageHandler(RuntimeMessageHandler handler, void* context) {
    files_.messages = handler;
    files_.messageContext = context;
}

void SoftwareInstance::SetFileOpener(RuntimeFileOpener opener, void* context) {
    files_.opener = opener;
    files_.openerContext = context;
    // Makes the next Draw load the scene's maps again, this time through the new opener.
    mapsLoaded_ = false;
}

void SoftwareInstance::SetNamedMode(const char16_t* name, int32_t) {
    Guarded([&] {
        if (name == nullptr) return;
        // The scan stops at 256 units, so a longer name is cut there; a null name leaves the
        // earlier mode in place.
        std::size_t length = 0;
        while (length < 256 && name[length] != 0) ++length;
        mode_.assign(name, length);
    });
}

uint8_t SoftwareInstance::ReadScene(V4CRuntimeStream* stream, int32_t, int32_t) {
    return Guarded<uint8_t>(0, [&]() -> uint8_t {
        if (stream == nullptr || !EndsWithSceneSuffix(stream->GetName())) return 0;
        const Scene* scene = nullptr;
        // The stream delivers a pointer to the scene, not its contents, so exactly one pointer's
        // worth of bytes is expected. A refusal up to here leaves the previous scene drawable.
        if (stream->Read(&scene, sizeof scene) != sizeof scene || scene == nullptr) return 0;
        // Cleared before the work and set again only at the end: if ingesting throws, Guarded
        // returns 0 and later bands are zeroed rather than drawn from a half-changed state.
        sceneReady_ = false;
        const std::u16string name = stream->GetName();
        PreparedScene prepared;
        // The suffix test above guarantees at least four units to cut. Results go into a local, so
        // a throw here leaves the renderer's scene untouched.
        IngestScene(*scene, FolderOf(name.substr(0, name.size() - 4)), renderer_.Pool(), prepared);
        renderer_.SetScene(std::move(prepared));
        camera_ = FramingCamera(renderer_.Scene().bounds);
        view_.reset();
        mapsLoaded_ = false;
        sceneReady_ = true;
        return 1;
    });
}

uint8_t SoftwareInstance::SetViewport(void*, int32_t, int32_t, int32_t imageWidth, int32_t imageHeight, double,
                                      double, int32_t left, int32_t top, int32_t columns, int32_t rows) {
    // Both checks come before any member is written, so a refused call keeps the earlier viewport.
    if (imageWidth < 1 || imageHeight < 1 || imageWidth > kMaxImageSide || imageHeight > kMaxImageSide) return 0;
    if (left < 0 || top < 0 || columns < 0 || rows < 0) return 0;
    // Bands of the same image size share one view; only a new size calls for another.
    if (imageWidth != imageWidth_ || imageHeight != imageHeight_) view_.reset();
    imageWidth_ = imageWidth;
    imageHeight_ = imageHeight;
    // Summed in 64 bits so that left + columns cannot overflow. The band is half-open: in an image
    // 100 wide, left 80 with 50 columns gives 80 to 100, and left 120 gives the empty 100 to 100.
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(left) + columns, imageWidth);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(top) + rows, imageHeight);
    band_ = {std::min(left, imageWidth), std::min(top, imageHeight), static_cast<int>(right), static_cast<int>(bottom)};
    return 1;
}

void SoftwareInstance::RenderToMemory(const RenderTarget* target) {
    if (target == nullptr || target->pixels == nullptr) return;
    if (Guarded<bool>(false, [&] { return Draw(*target), true; })) return;
    // Memory ran out: the maps must not cost the picture, so they are let go
    // and the band is drawn again without them; only when even that fails
    // is it left empty rather than holding whatever the target held before,
    // and said so.
    if (!renderer_.Textures().empty()) {
        // Once loading has completed, mapsLoaded_ stays true, so the second Draw does not load the
        // maps again; later bands go without them too, until ReadScene or SetFileOpener clears the
        // flag.
        renderer_.DropMaps();
        // Guarded on its own, so a message that throws does not prevent the second attempt.
        Guarded([&] { Tell(files_, u"The picture did not fit in memory with its texture maps; it is drawn without them."); });
        if (Guarded<bool>(false, [&] { return Draw(*target), true; })) return;
    }
    ClearBand(*target);
    Guarded([&] { Tell(files_, u"The picture did not fit in memory; this band of it is left empty."); });
}

SoftwareInstance::BandExtent SoftwareInstance::ExtentIn(const RenderTarget& target) const {
    // The stride may be negative, for rows stored bottom up, so its size is what limits the
    // columns, at 4 bytes a pixel. A band 100 wide in a target of 80 columns with stride -256 gets
    // 64.
    const int64_t rowBytes = std::abs(static_cast<int64_t>(target.stride));
    return {static_cast<int>(std::min<int64_t>({band_.x1 - band_.x0, target.columns, rowBytes / 4})),
            std::min(band_.y1 - band_.y0, target.rows)};
}

void SoftwareInstance::ClearBand(const RenderTarget& target) const {
    const BandExtent extent = ExtentIn(target);
    // The columns test keeps a negative extent from turning into a huge size in memset.
    for (int y = 0; y < extent.rows && extent.columns > 0; ++y)
        std::memset(target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride, 0,
                    static_cast<std::size_t>(extent.columns) * 4);
}

void SoftwareInstance::Draw(const RenderTarget& target) {
    const auto [columns, rows] = ExtentIn(target);
    if (columns <= 0 || rows <= 0) return;
    if (!sceneReady_) {
        ClearBand(target);
        return;
    }
    // Runs once per scene or opener, so the notice about opaque faces is not repeated for every
    // band. The flag is set last, so a throw leaves the loading to be tried again.
    if (!mapsLoaded_) {
        LoadMaps(renderer_.Scene(), files_, renderer_.Textures());
        if (renderer_.Scene().drawnOpaque)
            Tell(files_, u"Every face of the scene has a wholly transparent material; the faces are drawn opaque, "
                         u"as the picture would otherwise show nothing of them.");
        mapsLoaded_ = true;
    }
    if (!view_) view_ = ViewOf(camera_, imageWidth_, imageHeight_, renderer_.Scene().bounds, renderer_.Scene().origin);
    // The area is in image coordinates, while target.pixels is the band's own upper left pixel.
    const PixelRect area{band_.x0, band_.y0, band_.x0 + columns, band_.y0 + rows};
    renderer_.Draw(*view_, imageWidth_, imageHeight_, Settings(), {area, target.pixels, target.stride});
}

ShadingSettings SoftwareInstance::Settings() const {
    // Negative levels become 0, and a NaN or infinite one becomes 1, since hosts can store any
    // bytes through SetProperty.
    auto level = [](double value) { return std::isfinite(value) ? static_cast<float>(std::max(value, 0.0)) : 1.0f; };
    ShadingSettings s;
    s.ambientLevel = level(levels_[0]);
    s.keyLevel = level(levels_[1]);
    s.fillLevel = level(levels_[2]);
    s.specularLevel = level(levels_[3]);
    s.lightingMode = lightingMode_;
    s.draft = draft_ != 0;
    const double stops = std::isfinite(exposureStops_) ? std::clamp(exposureStops_, -kExposureStopsLimit, kExposureStopsLimit) : 0.0;
    // Each stop doubles the light: 1 gives 2, -1 gives 0.5, and a value that is not finite counts
    // as 0 stops, which gives 1.
    s.exposure = static_cast<float>(std::exp2(stops));
    return s;
}

void SoftwareInstance::PostLoadSetup(int32_t, int32_t, int32_t) {
    camera_ = FramingCamera(renderer_.Scene().bounds);
    view_.reset();
}

uint32_t SoftwareInstance::GetDeviceCount() { return kDeviceCount; }

void SoftwareInstance::GetDeviceInfo(uint32_t index, DeviceRecord* device) {
    if (device == nullptr) return;
    if (index < kDeviceCount) {
        Describe(kDevices[index], device);
    } else {
        // An index past the table yields an empty record with id -1 instead of leaving the
        // caller's memory as it was.
        std::memset(device, 0, sizeof *device);
        device->deviceId = -1;
    }
}

void SoftwareInstance::SelectDevice(int32_t deviceId) {
    // Unknown ids are ignored and the selection stays. GetCurrentDevice relies on this: it
    // dereferences the lookup of currentDevice_ without a test.
    if (DeviceById(deviceId) != nullptr) selectedDevice_ = deviceId;
}

void SoftwareInstance::GetCurrentDevice(DeviceRecord* device) {
    if (device != nullptr) Describe(*DeviceById(currentDevice_), device);
}

void SoftwareInstance::GetDefaultDevice(DeviceRecord* device) {
    if (device != nullptr) Describe(kDevices[0], device);
}

void SoftwareInstance::CommitDevice() { currentDevice_ = selectedDevice_; }

// No size is passed, so the caller's buffer must hold the whole property: four doubles for the
// levels, six for the bounds. An unknown property leaves the buffer unchanged.
void SoftwareInstance::GetProperty(int32_t property, void* value, int32_t) {
    if (value == nullptr) return;
    switch (property) {
        case kPropertyAmbientLevels: std::memcpy(value, levels_, sizeof levels_); break;
        case kPropertyLightingMode: std::memcpy(value, &lightingMode_, sizeof lightingMode_); break;
        case kPropertyCamera: std::memcpy(value, &camera_, sizeof camera_); break;
        case kPropertyProgressive: std::memcpy(value, &draft_, sizeof draft_); break;
        case kPropertyRenderParameter: std::memcpy(value, &exposureStops_, sizeof exposureStops_); break;
        case kPropertySceneBounds: {
            const Bounds& b = renderer_.Scene().bounds;
            // Lower corner first, then upper, each as x, y, z.
            const double corners[6] = {b.lower[0], b.lower[1], b.lower[2], b.upper[0], b.upper[1], b.upper[2]};
            std::memcpy(value, corners, sizeof corners);
            break;
        }
        default: break;
    }
}

void SoftwareInstance::SetProperty(int32_t property, const void* value) {
    if (value == nullptr) return;
    switch (property) {
        case kPropertyAmbientLevels: std::memcpy(levels_, value, sizeof levels_); break;
        case kPropertyLightingMode: std::memcpy(&lightingMode_, value, sizeof lightingMode_); break;
        case kPropertyCamera:
            std::memcpy(&camera_, value, sizeof camera_);
            // The view is derived from the camera and must be rebuilt. The other properties need
            // no such step, because Settings reads them afresh for each band.
            view_.reset();
            renderer_.NewImage();
            break;
        case kPropertyProgressive: std::memcpy(&draft_, value, sizeof draft_); break;
        case kPropertyRenderParameter: std::memcpy(&exposureStops_, value, sizeof exposureStops_); break;
        // The scene's bounds end up here too: they can be read but not set.
        default: break;
    }
}

}  // namespace rt3d
