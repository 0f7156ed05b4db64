#include "render/scene_loading.h"

#include <cstdio>
#include <memory>

#include "files/regular_file.h"
#include "files/whole_file.h"
#include "render/camera_setup.h"
#include "render/runtime_loader.h"
#include "render/runtime_streams.h"

namespace {

// The settings every read scene gets, in the runtime's meaning.
constexpr int32_t kLightingFirst = 1;
constexpr double kAmbientLevels[4] = {0.7, 0.7, 0.7, 0.7};
constexpr int32_t kLightingThen = -2;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

uint8_t LoadRendererScene(Renderer* renderer, void* sceneBlock, uint32_t blockSize, const char16_t* streamName,
                          int32_t width, int32_t height) {
    AttachRuntime(renderer);
    renderer->sceneReady = 0;
    RuntimeInstance* instance = renderer->instance;
    if (instance == nullptr) return 0;
    // Stopping here or at the viewport leaves the instance in place with sceneReady at 0;
    // DetachRuntime retires it.
    if (instance->Initialise(0) == 0) return 0;
    // The 10 by 10 band at the origin is provisional: RenderBand sets its own viewport before it
    // renders.
    if (instance->SetViewport(nullptr, 0, 0, width, height, width, height, 0, 0, 10, 10) == 0) return 0;

    DeviceRecord device{};
    instance->GetDefaultDevice(&device);
    instance->SelectDevice(device.deviceId);

    // The runtime must be done with the stream when ReadScene returns: it
    // ends here whatever its count.
    U3DBitStream sceneStream;
    sceneStream.SetName(streamName);
    sceneStream.Attach(sceneBlock, blockSize);
    renderer->sceneReady = instance->ReadScene(&sceneStream, 0, 0) != 0 ? 1 : 0;

    if (renderer->sceneReady != 0) {
        instance->PostLoadSetup(0, 1, -1);
        instance->SetNamedMode(u"Rotate", 0);
        instance->SetProperty(kPropertyLightingMode, &kLightingFirst);
        instance->SetProperty(kPropertyAmbientLevels, kAmbientLevels);
        // The mode is written twice, so the levels arrive under mode 1 and -2 is the value that
        // stays.
        instance->SetProperty(kPropertyLightingMode, &kLightingThen);
        // The renderer comes back as the callback's context, so it must outlive the instance;
        // DestroyRenderer keeps that order.
        instance->SetFileOpener(OpenFileForRuntime, renderer);
        instance->SetMessageHandler(TakeRuntimeMessage, renderer);
        // Last, because the camera is fitted to bounds that exist only once the scene is read.
        SetUpInitialView(renderer);
    } else {
        // The attachment itself stays until the renderer ends.
        RetireRuntimeInstance(instance);
        // Cleared so that DetachRuntime does not retire the instance a second time.
        renderer->instance = nullptr;
    }
    return renderer->sceneReady;
}

V4CRuntimeStream* HOSTCALL OpenFileForRuntime(const char16_t* fileName, void* context) {
    // Called by the runtime: nothing may escape into it.
    try {
        auto* renderer = static_cast<Renderer*>(context);
        if (renderer == nullptr || fileName == nullptr) return nullptr;
        // Devices, pipes and folders are refused before they are opened:
        // a map named COM1 would wait on the serial line.
        const std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFile(fileName, FileMode::binary));
        if (file == nullptr) return nullptr;
        std::unique_ptr<uint8_t[]> block;
        uint32_t length = 0;
        if (!ReadWholeFile(file.get(), block, length)) return nullptr;

        auto stream = std::make_unique<U3DBitStream>();
        stream->Attach(block.get(), length);
        renderer->fileBuffers.push_back(std::move(block));
        return stream.release();
    } catch (...) {
        return nullptr;
    }
}

// Messages are accepted and dropped.
void HOSTCALL TakeRuntimeMessage(const char16_t*, void*) {}
