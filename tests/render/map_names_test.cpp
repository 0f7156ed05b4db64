// A texture map named as a device, a pipe or a folder, drawn by the real
// runtime through the bridge: the runtime's opener answers at once that the
// map cannot be opened, and the picture is the one the material's colour
// gives without a map. Each name is a test of its own, under a time bound
// of its own, as an opener that waits would hang; under Wine a pipe that the
// test serves shows whether the opener connected before it refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "descriptor/descriptor_writer.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "render/renderer.h"
#include "tests/files/non_files.h"
#include "tests/files/served_pipe.h"
#include "tests/reader/test_files.h"
#include "tests/render/bridge_fixture.h"

#ifndef _WIN32
#include "platform/runtime/instance/runtime_exports.h"
#include "tests/render/fake_runtime_library.h"
#endif

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// A square facing the camera in a red material.
constexpr char kModel[] =
    "mtllib model.mtl\n"
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl red\n"
    "f 1/1 2/2 3/3 4/4\n";

void HOSTCALL KeepMessage(const char16_t* text, void* context) {
    static_cast<std::vector<std::u16string>*>(context)->push_back(text);
}

class MapDrawing : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
#ifndef _WIN32
        // Natively the bridge's loader finds the real runtime through the
        // fake system; under Wine, in required/ beside this program.
        system_ = std::make_unique<FakeSystemScope>();
        FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
        FakeSystem().createEntry = V4CCreateInstanceRT;
        FakeSystem().retireEntry = V4CRetireInstanceRT;
#endif
        MakeNonFiles(folder_.root());
        documentPath = (folder_.root() / "model.obj").u16string();
    }

    // The document's pixels when model.obj is drawn with `library` as its
    // MTL library, and the messages the runtime gave while drawing it.
    std::vector<uint8_t> Draw(const std::string& library, std::vector<std::u16string>& messages) {
        folder_.Write("model.mtl", library);
        const ScenePtr scene = Load(folder_.Write("model.obj", kModel));
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return {};
        HostHandle handle = nullptr;
        EXPECT_EQ(WriteSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(), scene.get(),
                                       &handle), 1);
        PrepareContext(handle, kWidth, kHeight);
        EXPECT_EQ(Command(kCreateRenderer), 0);
        if (context.renderer == nullptr || context.renderer->instance == nullptr) {
            ADD_FAILURE() << "no runtime instance";
            return {};
        }
        // The bridge's own handler keeps nothing; the runtime's word is
        // taken here instead.
        context.renderer->instance->SetMessageHandler(KeepMessage, &messages);
        PlaceBand(0, kHeight);
        EXPECT_EQ(Command(kRenderBand), 0);
        EXPECT_EQ(Command(kDestroyRenderer), 0);
        standin::DisposeHandle(context.sceneDescriptor);
        context.sceneDescriptor = nullptr;
        return std::vector<uint8_t>(pixels.begin(), pixels.begin() + std::size_t(kWidth) * kHeight * 4);
    }

#ifndef _WIN32
    std::unique_ptr<FakeSystemScope> system_;
#endif
    TempFolder folder_;
};

class MapNames : public MapDrawing, public ::testing::WithParamInterface<std::string> {};

TEST_P(MapNames, AreReportedMissingAndTheMaterialKeepsItsColour) {
    const std::string& name = GetParam();
    std::vector<std::u16string> plainMessages, messages;
    const std::vector<uint8_t> plain = Draw("newmtl red\nKd 1 0 0\n", plainMessages);
    const std::vector<uint8_t> mapped = Draw("newmtl red\nKd 1 0 0\nmap_Kd " + name + "\n", messages);
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(plainMessages.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"could not be opened"), std::u16string::npos)
        << std::string(messages[0].begin(), messages[0].end());
    EXPECT_TRUE(mapped == plain) << "the picture differs from the material's colour alone";
    // That picture shows the square in red in the middle.
    const std::size_t middle = (std::size_t(kHeight / 2) * kWidth + kWidth / 2) * 4;
    EXPECT_EQ(plain[middle + 3], 255) << "nothing drawn in the middle";
}

#ifdef _WIN32
// The runtime's opener refuses a pipe by its name, before it connects to
// whatever serves it.
TEST_F(MapDrawing, APipeIsNeverConnectedTo) {
    const ServedPipe pipe;
    ASSERT_TRUE(pipe.Serving());
    const std::string name(pipe.name().begin(), pipe.name().end());
    std::vector<std::u16string> messages;
    Draw("newmtl red\nKd 1 0 0\nmap_Kd " + name + "\n", messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"could not be opened"), std::u16string::npos);
    EXPECT_FALSE(pipe.Connected());
}
#endif

INSTANTIATE_TEST_SUITE_P(NonFiles, MapNames, ::testing::ValuesIn(NonFileNames()), NonFileCaseName);

}  // namespace
