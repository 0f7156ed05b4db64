/*
 * Prepares a runtime instance for one test picture and draws it. A session makes its own instance
 * or borrows the test's, hands it the scene, and only then connects the FileWorld that answers and
 * logs the runtime's file requests and messages. Camera and lighting setters change that instance
 * before Render joins its bands into one image.
 */
#include "tests/platform/runtime/runtime_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "protocol/runtime_records.h"

namespace runtime_test {
namespace {

V4CRuntimeStream* HOSTCALL OpenFile(const char16_t* name, void* context) {
    // The name is logged before the lookup, so a file that is not there still counts as asked for.
    auto* world = static_cast<FileWorld*>(context);
    world->opened.emplace_back(name);
    const auto found = world->files.find(name);
    return found == world->files.end() ? nullptr : new BlockStream(found->second);
}

void HOSTCALL TakeMessage(const char16_t* text, void* context) {
    static_cast<FileWorld*>(context)->messages.emplace_back(text);
}

}  // namespace

Session::Session(const void* scene, int width, int height, int threads, FileWorld* files)
    : owned_(NewInstance(threads)), instance_(owned_.get()), width_(width), height_(height) {
    if (instance_ == nullptr) {
        ADD_FAILURE() << "the runtime library makes no instance";
        return;
    }
    Load(scene, files);
}

Session::Session(RuntimeInstance& instance, const void* scene, int width, int height, FileWorld* files)
    : instance_(&instance), width_(width), height_(height) {
    Load(scene, files);
}

void Session::Load(const void* scene, FileWorld* files) {
    loaded_ = runtime_driver::LoadScene(*instance_, scene, kSceneStreamName, width_, height_);
    if (loaded_ && files != nullptr) {
        instance_->SetFileOpener(OpenFile, files);
        instance_->SetMessageHandler(TakeMessage, files);
    }
}

void Session::Unlit() {
    const int32_t unlit = 0;
    Set(kPropertyLightingMode, &unlit);
}

void Session::LookAlongY(double distance, double nearDistance, double farDistance) {
    CameraRecord c{};
    instance_->GetProperty(kPropertyCamera, &c, 0);
    // The rows are the camera's right, up and backward axes and then its position; it looks
    // against backward, which is +Y.
    const double rows[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, -distance, 0, 1};
    std::memcpy(c.viewMatrix, rows, sizeof rows);
    // Half the angle has tangent 0.5, so half a side is 0.5 focal lengths and the two are equal.
    c.fieldOfView = 2 * std::atan(0.5);
    c.nearDistance = nearDistance;
    c.farDistance = farDistance;
    Set(kPropertyCamera, &c);
}

Picture Session::Render(int bandRows) {
    Picture p;
    p.width = width_;
    p.height = height_;
    p.bgra.assign(static_cast<std::size_t>(width_) * height_ * 4, 0xCD);
    // The last band may be shorter: 64 rows in bands of 24 give 24, 24 and 16. bandRows must be
    // above 0 for the loop to advance.
    for (int top = 0; top < height_; top += bandRows)
        runtime_driver::DrawBand(*instance_, width_, height_, top, std::min(bandRows, height_ - top),
                                 p.bgra.data() + static_cast<std::size_t>(top) * width_ * 4, width_ * 4);
    return p;
}

}  // namespace runtime_test
