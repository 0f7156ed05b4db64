// The runtime driven the way the plug-in drives it, shared by the tests and
// the benchmark: instances from the library's exports (rt3d.dll beside the
// program under Wine, the native library otherwise), the scene handed over
// through a ".p3d" stream with the plug-in's settings after it, and each
// band drawn with the plug-in's calls before RenderToMemory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/runtime_instance.h"

namespace runtime_driver {

// A stream over a copy of some bytes, as the plug-in's streams behave.
class BlockStream final : public V4CRuntimeStream {
public:
    explicit BlockStream(std::vector<uint8_t> bytes, const char16_t* name = nullptr);
    void Destroy(uint32_t releaseMemory) override;
    int32_t AddRef() override { return ++references_; }
    int32_t Release() override;
    uint32_t Read(void* destination, uint32_t length) override;
    uint32_t Write(const void*, uint32_t) override { return 0; }
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override { return position_; }
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

private:
    ~BlockStream() = default;
    std::vector<uint8_t> bytes_;
    int64_t position_ = 0;
    int32_t references_ = 1;
};

// The stream whose 4 (natively 8) bytes are a scene's address; its caller
// ends it with Destroy(1) once the runtime has read it.
BlockStream* SceneStream(const void* scene, const char16_t* name);

struct InstanceRetire {
    void operator()(RuntimeInstance* instance) const;
};
using OwnedInstance = std::unique_ptr<RuntimeInstance, InstanceRetire>;

// A new instance drawing on `threads` threads (0: inline), set through
// RT3D_THREADS as a user would; null when the library's exports cannot be
// found or it makes no instance.
OwnedInstance NewInstance(int threads);

// The plug-in's steps from Initialise to the settings after a read, for an
// image of width x height: true when the runtime took the scene.
bool LoadScene(RuntimeInstance& runtime, const void* scene, const char16_t* streamName, int width, int height);

// The plug-in's steps for one band: the device check, properties 34 and
// 19, the band's viewport and RenderToMemory into `pixels`.
void DrawBand(RuntimeInstance& runtime, int width, int height, int top, int rows, uint8_t* pixels, int32_t stride);

}  // namespace runtime_driver
