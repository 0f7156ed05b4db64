#include "render/renderer_commands.h"

#include <cstring>

#include "descriptor/descriptor_reader.h"
#include "descriptor/held_services.h"
#include "files/path_buffers.h"
#include "protocol/status.h"
#include "render/bridge_host_records.h"
#include "render/renderer.h"
#include "render/runtime_loader.h"
#include "render/scene_loading.h"
#include "render/wide_text.h"
#include "scene/scene.h"

namespace {

constexpr char kSoftwareDevice[] = "Software";   // compared with its terminator

// The bridge's own hold on the descriptor services, only while command 100
// reads the scene back.
HeldServicePointers bridgeServices;

// When the runtime has not committed a device yet, every device named
// "Software" is selected (the last one wins) and the choice committed.
void CheckDevice(RuntimeInstance* instance) {
    DeviceRecord device{};
    instance->GetCurrentDevice(&device);
    if (device.deviceKind != 0) return;
    const uint32_t count = instance->GetDeviceCount();
    for (uint32_t i = 0; i < count; ++i) {
        DeviceRecord candidate{};
        instance->GetDeviceInfo(i, &candidate);
        // Nine bytes are compared, so "Software" matches but "Software 2" differs at the ninth.
        if (std::memcmp(candidate.deviceName, kSoftwareDevice, sizeof kSoftwareDevice) == 0) {
            instance->SelectDevice(candidate.deviceId);
        }
    }
    // Reached even when no name matched; the commit then applies to whatever selection the
    // instance already had.
    instance->CommitDevice();
}

}  // namespace

// A stride of 8 gives 255 0 0 0 255 0 0 0 in each row. The whole stride is filled, bytes beyond
// the band's columns included, and the row offset is taken in 64 bits so that a large band cannot
// overflow it.
void FillFallbackPattern(uint8_t* pixels, int32_t rows, int32_t stride) {
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* line = pixels + int64_t{row} * stride;
        for (int32_t j = 0; j < stride; ++j) line[j] = j % 4 == 0 ? 255 : 0;
    }
}

void CreateRenderer(RendererContext* context) {
    if (context == nullptr) return;
    const char16_t* path = DocumentPath(context->documentPath);
    if (path == nullptr) return;
    WideText<kPathCapacity> streamName;
    if (!streamName.Append(path)) return;

    if (context->sceneDescriptor != nullptr) {
        if (!streamName.Append(u".p3d")) return;
        int16_t read = 0;
        auto* sceneBlock = new Scene*(nullptr);
        {
            const HeldServices services(context->hostServices, bridgeServices);
            context->sceneData = sceneBlock;
            context->sceneDataSize = sizeof sceneBlock;
            // The reader needs both tables; without one there is no scene.
            if (services.Complete()) {
                read =
                    ReadSceneDescriptor(services.Descriptor(), services.List(), context->sceneDescriptor, sceneBlock);
            }
        }
        if (read == 0) return;
    }

    auto* renderer = new Renderer;
    context->renderer = renderer;
    if (context->sceneData != nullptr && context->sceneDataSize != 0) {
        LoadRendererScene(renderer, context->sceneData, static_cast<uint32_t>(context->sceneDataSize),
                          streamName.Text(), context->imageWidth, context->imageHeight);
    } else {
        AttachRuntime(renderer);
    }
}

void RenderBand(RendererContext* context) {
    // A stride of 0 or less would put the rows on top of each other or before the band.
    if (context == nullptr || context->bandPixels == nullptr || context->renderer == nullptr ||
        context->bandStride <= 0 || context->imageWidth == 0 || context->imageHeight == 0) {
        return;
    }
    Renderer& renderer = *context->renderer;
    const int32_t rows = context->bandBottom - context->bandTop;
    const int32_t columns = context->bandRight - context->bandLeft;
    RuntimeInstance* instance = renderer.instance;
    if (instance == nullptr || renderer.sceneReady == 0) {
        FillFallbackPattern(context->bandPixels, rows, context->bandStride);
        return;
    }

    CheckDevice(instance);
    const RenderTarget target{columns, rows, context->bandStride, context->bandPixels};
    renderer.renderValue = context->renderParameter;
    instance->SetProperty(kPropertyRenderParameter, &renderer.renderValue);
    const uint8_t progressive = 0;
    instance->SetProperty(kPropertyProgressive, &progressive);
    instance->SetViewport(nullptr, 0, 0, context->imageWidth, context->imageHeight, context->imageWidth,
                          context->imageHeight, context->bandLeft, context->bandTop, columns, rows);
    instance->RenderToMemory(&target);
}

void DestroyRenderer(RendererContext* context) {
    if (context == nullptr) return;
    if (Renderer* renderer = context->renderer) {
        // The instance must end first: the runtime may read the renderer's file blocks and the
        // scene for as long as it lives.
        DetachRuntime(renderer);
        delete renderer;  // with its file blocks
        context->renderer = nullptr;
    }
    // A block of another size did not come from CreateRenderer and stays untouched. Clearing the
    // fields makes a second call do nothing.
    if (context->sceneData != nullptr && context->sceneDataSize == int32_t{sizeof(Scene*)}) {
        auto* sceneBlock = static_cast<Scene**>(context->sceneData);
        FreeScene(*sceneBlock);
        delete sceneBlock;
        context->sceneData = nullptr;
        context->sceneDataSize = 0;
    }
}

int16_t RenderCommand(int16_t command, RendererContext* context) {
    // The host's call: nothing may escape it. What a command had stored in
    // the context before it failed is released by command 102.
    try {
        switch (command) {
            // Answers kNoError even when creation gave up early; the caller has to look at the
            // context's renderer to know.
            case kCreateRenderer: CreateRenderer(context); return kNoError;
            case kRenderBand: RenderBand(context); return kNoError;
            case kDestroyRenderer: DestroyRenderer(context); return kNoError;
            default: return errBadParameters;
        }
    } catch (...) {
        return errBadParameters;
    }
}
