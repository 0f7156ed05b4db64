// The runtime instance that rt3d.dll makes: every operation the plug-in
// calls, over the portable renderer.
//
// Devices: index 0 is "Default" (id 0, kind 0), the device an instance
// starts with; index 1 is "Software" (id 1, kind 1). SelectDevice names the
// device that CommitDevice makes current; both draw the same way, the kind
// only says that a device was chosen and committed.
//
// Properties: see RuntimeProperty (protocol/runtime_instance.h).
//
// SetNamedMode keeps the name of the viewer's navigation mode ("Rotate");
// PostLoadSetup puts the framing camera back. Neither changes a picture
// otherwise. Every operation catches what it throws: nothing escapes into
// the caller's module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/runtime/core/renderer.h"
#include "platform/runtime/core/texture/map_loading.h"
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
    double levels_[4] = {kStartLevel, kStartLevel, kStartLevel, kStartLevel};
    int32_t lightingMode_ = kStartLightingMode;
    uint8_t draft_ = 0;
    double exposureStops_ = 0;
    int32_t selectedDevice_ = 0, currentDevice_ = 0;
    std::u16string mode_;
};

}  // namespace rt3d
