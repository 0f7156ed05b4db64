// The runtime instance that rt3d.dll makes: every operation the plug-in
// calls, over the portable renderer.
//
// Devices: index 0 is "Default" (id 0, kind 0), the device an instance
// starts with; index 1 is "Software" (id 1, kind 1). SelectDevice names the
// device that CommitDevice makes current; both draw the same way, the kind
// only says that a device was chosen and committed.
//
// Properties (GetProperty answers what SetProperty set):
//   0  four doubles: levels of the ambient term, the key light, the fill
//      light and the highlights, each a factor on its term (1 each at first;
//      the plug-in sets 0.7 each).
//   2  int32, lighting mode: 0 draws unlit colours; any other value lights
//      the scene with its own lights, or when it has none with |value|
//      default lights (1 the key light, 2 or more key and fill). The plug-in
//      sets 1, then -2. Starts at 2.
//   10 CameraRecord: the camera drawn with (see core/camera.h). The first
//      one after ReadScene frames the scene. Setting it starts a new image;
//      the bands of one image share their transformed and binned triangles.
//   19 8 bits, draft: nonzero draws without maps and highlights. The
//      plug-in sets 0 before each band.
//   34 double, exposure in stops: the colour is multiplied by 2^value
//      (clamped to +-16). The plug-in sets 0.0 before each band.
//   35 six doubles, read only: the lower and the upper corner of the box
//      around the scene's positions (all 0 without a scene).
// Other property numbers are ignored by SetProperty and leave the value
// untouched in GetProperty.
//
// SetNamedMode keeps the name of the viewer's navigation mode ("Rotate");
// PostLoadSetup puts the framing camera back. Neither changes a picture
// otherwise. Every operation catches what it throws: nothing escapes into
// the caller's module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/core/map_loading.h"
#include "platform/runtime/core/renderer.h"
#include "protocol/runtime_instance.h"

namespace rt3d {

class SoftwareInstance final : public RuntimeInstance {
public:
    // `threads` as for WorkerPool: the drawing threads, the caller included.
    // `drawingMemoryLimit` as for Renderer; the library's exports leave it
    // unlimited.
    explicit SoftwareInstance(int threads, std::size_t drawingMemoryLimit = SIZE_MAX);
    ~SoftwareInstance() = default;

    uint8_t Initialise(int32_t flags) override;
    void SetMessageHandler(RuntimeMessageHandler handler, void* context) override;
    void SetFileOpener(RuntimeFileOpener opener, void* context) override;
    void SetNamedMode(const char16_t* name, int32_t value) override;
    uint8_t ReadScene(V4CRuntimeStream* stream, int32_t flags, int32_t options) override;
    uint8_t SetViewport(void* window, int32_t windowLeft, int32_t windowTop, int32_t imageWidth, int32_t imageHeight,
                        double widthAsDouble, double heightAsDouble, int32_t left, int32_t top, int32_t columns,
                        int32_t rows) override;
    void RenderToMemory(const RenderTarget* target) override;
    void PostLoadSetup(int32_t first, int32_t second, int32_t third) override;
    uint32_t GetDeviceCount() override;
    void GetDeviceInfo(uint32_t index, DeviceRecord* device) override;
    void SelectDevice(int32_t deviceId) override;
    void GetCurrentDevice(DeviceRecord* device) override;
    void GetDefaultDevice(DeviceRecord* device) override;
    void GetProperty(int32_t property, void* value, int32_t options) override;
    void SetProperty(int32_t property, const void* value) override;
    void CommitDevice() override;

    // Bytes held for the scene and the image being drawn, for the benchmark.
    std::size_t DataBytes() const { return renderer_.DataBytes(); }

private:
    // The columns and rows of the band that fit the target.
    struct BandExtent {
        int columns, rows;
    };
    BandExtent ExtentIn(const RenderTarget& target) const;
    void Draw(const RenderTarget& target);
    void ClearBand(const RenderTarget& target) const;
    ShadingSettings Settings() const;

    Renderer renderer_;
    bool sceneReady_ = false;
    bool mapsLoaded_ = false;
    FileAccess files_;
    CameraRecord camera_;
    int imageWidth_ = 0, imageHeight_ = 0;
    // What the camera, the image size and the scene's bounds give, made at
    // the first band after any of them changed.
    std::optional<View> view_;
    PixelRect band_{0, 0, 0, 0};
    double levels_[4] = {1, 1, 1, 1};
    int32_t lightingMode_ = 2;
    uint8_t draft_ = 0;
    double exposureStops_ = 0;
    int32_t selectedDevice_ = 0, currentDevice_ = 0;
    std::u16string mode_;
};

}  // namespace rt3d
