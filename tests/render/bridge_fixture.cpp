#include "tests/render/bridge_fixture.h"

#include <cstring>

#include "descriptor/descriptor_writer.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "protocol/basic_services.h"
#include "scene/scene_lists.h"
#include "tests/common/test_scenes.h"
#include "tests/render/narrow_text.h"

namespace {

// Kept at file scope because Acquire and Release receive a name and a version but no pointer to
// the fixture. SetUp clears both variables, so no test sees another's records.
std::vector<std::string> serviceEvents;
int heldServices = 0;

// A name that is neither service's passes through unchanged, so an unexpected request is readable
// in the events.
std::string ServiceName(const char* name) {
    if (std::strcmp(name, kDescriptorServiceName) == 0) return "descriptor";
    if (std::strcmp(name, kListServiceName) == 0) return "list";
    return name;
}

int32_t HOSTCALL Acquire(const char* name, int32_t version, const void** service) {
    // Recorded before the lookup, so a refused request appears among the events too. Only a
    // successful one raises heldServices.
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
    // Not matched against earlier acquires: one release too many takes the count to -1, which
    // TearDown's comparison with 0 reports.
    --heldServices;
    return 0;
}

const BasicServices kLookup = {Acquire, Release};

}  // namespace

std::vector<std::string>& BridgeFixture::ServiceEvents() { return serviceEvents; }
int BridgeFixture::HeldServiceCount() { return heldServices; }

void BridgeFixture::SetUp() {
    standin::ResetDescriptorServices();
    serviceEvents.clear();
    heldServices = 0;
    // Taken after the reset, so TearDown compares against what was live when this test began.
    handlesBefore_ = standin::LiveHandleCount();
}

void BridgeFixture::TearDown() {
    // Sent even when the test has already destroyed its renderer or never made one, so command 102
    // must cope with both. It has to precede the counts below, which would otherwise include what
    // a living renderer holds.
    Command(kDestroyRenderer);
    // A test that swaps the descriptor must put the original back before it ends, or the wrong
    // handle is disposed of here.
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
    // Noted while the scene exists, for the expected log; the scene is local and only its
    // descriptor outlasts this method.
    sceneVertices = mesh->vertexCount;
    HostHandle handle = nullptr;
    // A failed assertion returns from this method alone, leaving the context unfilled while the
    // test's body carries on.
    ASSERT_EQ(WriteSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(), scene.get(), &handle), 1);
    PrepareContext(handle, 640, 480);
}

void BridgeFixture::PrepareContext(HostHandle descriptor, int32_t width, int32_t height) {
    // The context points at this record, not at the string. A test that assigns documentPath
    // afterwards must set the entry again, because the characters may have moved.
    fileRecord[0] = documentPath.c_str();
    context.documentPath = fileRecord;
    context.sceneDescriptor = descriptor;
    context.hostServices = const_cast<BasicServices*>(&kLookup);
    context.imageWidth = width;
    context.imageHeight = height;
}

void BridgeFixture::PlaceBand(int32_t top, int32_t bottom) {
    const int32_t stride = context.imageWidth * 4;
    // Four bytes a pixel plus 16 spare zero bytes after the last row: rows 0 to 300 at width 640
    // take 300 * 2560 + 16 = 768016 bytes. assign may reallocate, so the pointer is fetched after
    // it.
    pixels.assign(std::size_t(bottom - top) * stride + 16, 0);
    context.bandPixels = pixels.data();
    context.bandStride = stride;
    context.bandTop = top;
    context.bandLeft = 0;
    context.bandBottom = bottom;
    context.bandRight = context.imageWidth;
}

bool AllBytesAre(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end, uint8_t value) {
    // An empty range answers true; end must not exceed the vector's size.
    for (std::size_t i = begin; i < end; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

void BridgeFixture::RunTwoBandLifetime(const std::function<void()>& started) {
    ASSERT_EQ(Command(kCreateRenderer), 0);
    ASSERT_NE(context.renderer, nullptr);
    // The default argument is an empty function, and calling one throws.
    if (started) started();
    EXPECT_EQ(context.sceneDataSize, int32_t{sizeof(Scene*)});
    PlaceBand(0, 300);
    // Set once and left for the second band, so the expected log shows property 34 as 0.25 twice.
    context.renderParameter = 0.25;
    ASSERT_EQ(Command(kRenderBand), 0);
    PlaceBand(300, 480);
    ASSERT_EQ(Command(kRenderBand), 0);
    ASSERT_EQ(Command(kDestroyRenderer), 0);
    EXPECT_EQ(context.renderer, nullptr);
}

std::string BridgeFixture::ExpectedTwoBandLifetime(std::size_t addressSize) const {
    // Holds only for the 640 x 480 context of the PrepareContext without arguments, which also
    // sets the mesh and vertex counts. The second band covers 480 - 300 = 180 rows at a stride of
    // 640 * 4 = 2560, and it does not repeat the device search, since the first band has committed
    // a device.
    return "#1 created\n"
           "#1 Initialise 0\n"
           "#1 SetViewport 0 0 0 640 480 640 480 0 0 10 10\n"
           "#1 GetDefaultDevice\n"
           "#1 SelectDevice 7\n"
           "#1 ReadScene " + Narrow(documentPath) + ".p3d size " + std::to_string(addressSize) + " meshes " +
           std::to_string(sceneMeshes) + " vertices " + std::to_string(sceneVertices) + " 0 0\n"
           "#1 PostLoadSetup 0 1 -1\n"
           "#1 SetNamedMode Rotate 0\n"
           "#1 SetProperty 2 1\n"
           "#1 SetProperty 0 0.7 0.7 0.7 0.7\n"
           "#1 SetProperty 2 -2\n"
           "#1 SetFileOpener context\n"
           "#1 SetMessageHandler context\n"
           "#1 GetProperty 10 0\n"
           "#1 GetProperty 35 0\n"
           "#1 GetProperty 10 0\n"
           "#1 GetProperty 35 0\n"
           "#1 SetProperty 10\n"
           // The first band finds the default device uncommitted.
           "#1 GetCurrentDevice\n"
           "#1 GetDeviceCount\n"
           "#1 GetDeviceInfo 0\n"
           "#1 GetDeviceInfo 1\n"
           "#1 SelectDevice 12\n"
           "#1 CommitDevice\n"
           "#1 SetProperty 34 0.25\n"
           "#1 SetProperty 19 0\n"
           "#1 SetViewport 0 0 0 640 480 640 480 0 0 640 300\n"
           "#1 RenderToMemory 640 300 2560\n"
           "#1 GetCurrentDevice\n"
           "#1 SetProperty 34 0.25\n"
           "#1 SetProperty 19 0\n"
           "#1 SetViewport 0 0 0 640 480 640 480 0 300 640 180\n"
           "#1 RenderToMemory 640 180 2560\n"
           "#1 retired\n";
}
