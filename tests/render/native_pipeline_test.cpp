// The bridge driving the real runtime, natively under the sanitizers: every
// corpus file read, written as a descriptor, read back by command 100 and
// drawn in bands, as the plug-in does in a host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "platform/runtime/instance/runtime_exports.h"
#include "render/renderer.h"
#include "render/runtime_loader.h"
#include "scene/descriptor_writer.h"
#include "tests/reader/test_files.h"
#include "tests/render/bridge_fixture.h"
#include "tests/render/corpus_cases.h"
#include "tests/render/fake_runtime_library.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;
constexpr int32_t kBandRows = 50;  // three bands, the last one shorter

class NativePipeline : public BridgeFixture, public ::testing::WithParamInterface<fs::path> {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        FakeSystem().libraries[u"C:\\App\\required\\rt3d.dll"] = FakeExports::Both;
        FakeSystem().createEntry = V4CCreateInstanceRT;
        FakeSystem().retireEntry = V4CRetireInstanceRT;
    }
    void TearDown() override {
        BridgeFixture::TearDown();
        EXPECT_EQ(RuntimeUsers(), 0);
        EXPECT_FALSE(RuntimeLoaded());
    }

    FakeSystemScope system;
};

TEST_P(NativePipeline, DrawsEveryBandOfTheDocument) {
    const fs::path& file = GetParam();
    SKIP_WITHOUT_CORPUS();
    const ScenePtr scene = Load(file);
    ASSERT_NE(scene, nullptr);
    HostHandle handle = nullptr;
    ASSERT_EQ(WriteSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(), scene.get(), &handle), 1);
    documentPath = file.u16string();
    PrepareContext(handle, kWidth, kHeight);

    ASSERT_EQ(Command(kCreateRenderer), 0);
    ASSERT_NE(context.renderer, nullptr);
    EXPECT_EQ(context.renderer->sceneReady, 1);
    std::vector<uint8_t> document;
    for (int32_t top = 0; top < kHeight; top += kBandRows) {
        PlaceBand(top, std::min(top + kBandRows, kHeight));
        std::fill(pixels.begin(), pixels.end(), 0xCD);
        ASSERT_EQ(Command(kRenderBand), 0);
        const std::size_t bandBytes = std::size_t(context.bandBottom - top) * context.bandStride;
        // Nothing is written past the band's rows.
        EXPECT_TRUE(AllBytesAre(pixels, bandBytes, pixels.size(), 0xCD));
        document.insert(document.end(), pixels.begin(), pixels.begin() + bandBytes);
    }
    ASSERT_EQ(Command(kDestroyRenderer), 0);
    // Every pixel is either background or drawn, never left as it was.
    for (std::size_t i = 3; i < document.size(); i += 4) {
        ASSERT_TRUE(document[i] == 0 || document[i] == 255) << "alpha " << int(document[i]) << " at byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, NativePipeline, ::testing::ValuesIn(CorpusObjCases()), CorpusCaseName);

}  // namespace
