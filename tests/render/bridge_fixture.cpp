#include "tests/render/bridge_fixture.h"

#include <cstring>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/handles.h"
#include "scene/descriptor_writer.h"
#include "scene/scene_lists.h"
#include "tests/scenes/test_scenes.h"

namespace {

std::vector<std::string> serviceEvents;
int heldServices = 0;

std::string ServiceName(const char* name) {
    if (std::strcmp(name, kDescriptorServiceName) == 0) return "descriptor";
    if (std::strcmp(name, kListServiceName) == 0) return "list";
    return name;
}

int32_t HOSTCALL Acquire(const char* name, int32_t version, const void** service) {
    serviceEvents.push_back("acquire " + ServiceName(name) + " " + std::to_string(version));
    *service = nullptr;
    if (std::strcmp(name, kDescriptorServiceName) == 0 && version == kDescriptorServiceVersion) {
        *service = &standin::DescriptorServiceTable();
    } else if (std::strcmp(name, kListServiceName) == 0 && version == kListServiceVersion) {
        *service = &standin::ListServiceTable();
    }
    if (*service == nullptr) return -1;
    ++heldServices;
    return 0;
}

int32_t HOSTCALL Release(const char* name, int32_t version) {
    serviceEvents.push_back("release " + ServiceName(name) + " " + std::to_string(version));
    --heldServices;
    return 0;
}

const ServiceLookup kLookup = {Acquire, Release};

}  // namespace

std::vector<std::string>& BridgeFixture::ServiceEvents() { return serviceEvents; }
int BridgeFixture::HeldServiceCount() { return heldServices; }

void BridgeFixture::SetUp() {
    standin::ResetDescriptorServices();
    serviceEvents.clear();
    heldServices = 0;
    handlesBefore_ = standin::LiveHandleCount();
}

void BridgeFixture::TearDown() {
    Command(kDestroyRenderer);
    if (context.sceneDescriptor != nullptr) standin::DisposeHandle(context.sceneDescriptor);
    EXPECT_EQ(heldServices, 0) << "a service is still held";
    EXPECT_EQ(standin::LiveReferenceCount(), 0) << "a descriptor reference is still live";
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore_) << "a handle is still live";
    standin::ResetDescriptorServices();
}

void BridgeFixture::PrepareContext() {
    OwnedScene scene(NewScene());
    Mesh* mesh = RichMesh(1, {3, 4});
    AppendToList(&scene->meshes, mesh);
    sceneMeshes = 1;
    sceneVertices = mesh->vertexCount;
    DescriptorHandle handle = nullptr;
    ASSERT_EQ(WriteSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(), scene.get(), &handle), 1);

    fileRecord[0] = documentPath.c_str();
    context.documentPath = fileRecord;
    context.sceneDescriptor = reinterpret_cast<HostHandle>(handle);
    context.hostServices = const_cast<ServiceLookup*>(&kLookup);
    context.imageWidth = 640;
    context.imageHeight = 480;
}

void BridgeFixture::PlaceBand(int32_t top, int32_t bottom) {
    const int32_t stride = context.imageWidth * 4;
    pixels.assign(std::size_t(bottom - top) * stride + 16, 0);
    context.bandPixels = pixels.data();
    context.bandStride = stride;
    context.bandTop = top;
    context.bandLeft = 0;
    context.bandBottom = bottom;
    context.bandRight = context.imageWidth;
}

bool AllBytesAre(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end, uint8_t value) {
    for (std::size_t i = begin; i < end; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}
