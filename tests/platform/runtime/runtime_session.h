// The runtime in a test: driven as the plug-in drives it, with a world of
// files it may open, a camera of the test's choosing and the whole image
// drawn band by band.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/runtime_instance.h"
#include "tests/platform/runtime/runtime_driver.h"

namespace runtime_test {

using runtime_driver::BlockStream;
using runtime_driver::NewInstance;
using runtime_driver::OwnedInstance;
using runtime_driver::SceneStream;

// The picture's bytes are display (sRGB) values of colours the runtime
// lights in linear light; these convert one way and the other (0..1).
inline double LinearOfDisplay(double display) {
    return display <= 0.04045 ? display / 12.92 : std::pow((display + 0.055) / 1.055, 2.4);
}
inline double DisplayOfLinear(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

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
    // As above, over an instance the test made (and keeps).
    Session(RuntimeInstance& instance, const void* scene, int width, int height, FileWorld* files = nullptr);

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
    void Load(const void* scene, FileWorld* files);

    OwnedInstance owned_;
    RuntimeInstance* instance_;
    bool loaded_ = false;
    int width_, height_;
};

}  // namespace runtime_test
