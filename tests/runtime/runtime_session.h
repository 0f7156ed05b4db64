// The runtime as the plug-in drives it: made through the library's exports
// (rt3d.dll under Wine, the native library otherwise), given a scene
// through a ".p3d" stream, set up with the plug-in's fixed values, and
// asked for an image band by band.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/runtime_instance.h"

namespace runtime_test {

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

// The stream whose 4 (natively 8) bytes are a scene's address.
BlockStream* SceneStream(const void* scene, const char16_t* name);

struct InstanceRetire {
    void operator()(RuntimeInstance* instance) const;
};
using OwnedInstance = std::unique_ptr<RuntimeInstance, InstanceRetire>;

// A new instance drawing on `threads` threads (0: inline).
OwnedInstance NewInstance(int threads);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
    const uint8_t* At(int x, int y) const { return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    bool Drawn(int x, int y) const { return At(x, y)[3] != 0; }
};

// Files the runtime may open, and what it asked for and said.
struct FileWorld {
    std::map<std::u16string, std::vector<uint8_t>> files;
    std::vector<std::u16string> opened;
    std::vector<std::u16string> messages;
};

// The document every test scene belongs to; maps are looked up beside it.
inline constexpr char16_t kDocumentFolder[] = u"C:\\models\\";
inline constexpr char16_t kSceneStreamName[] = u"C:\\models\\scene.obj.p3d";

class Session {
public:
    // Reads `scene` into a new instance as the plug-in does for an image of
    // width x height. `loaded` tells whether ReadScene accepted it.
    Session(const void* scene, int width, int height, int threads = 0, FileWorld* files = nullptr);

    RuntimeInstance& instance() { return *instance_; }
    bool loaded() const { return loaded_; }

    void Set(int32_t property, const void* value) { instance_->SetProperty(property, value); }
    // Draws unlit: colours are the materials' own.
    void Unlit();
    // The camera at (0, -distance, 0) looking along +Y with +Z up, whose
    // focal length is the image's smaller side: a point (x, 0, z) lands at
    // (width/2 + side * x / distance, height/2 - side * z / distance).
    void LookAlongY(double distance, double nearDistance = 0.1, double farDistance = 1000);

    // The whole image, drawn in bands of `bandRows` rows.
    Picture Render(int bandRows);

private:
    OwnedInstance instance_;
    bool loaded_ = false;
    int width_, height_;
};

}  // namespace runtime_test
