// The bridge driving the real runtime, natively under the sanitizers: every
// corpus file read, written as a descriptor, read back by command 100 and
// drawn in bands, as the plug-in does in a host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "descriptor/descriptor_writer.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "platform/runtime/instance/runtime_exports.h"
#include "render/renderer.h"
#include "render/runtime_loader.h"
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
    // Each band is drawn twice, over two different fills: every byte of its
    // rows is written (the two agree), and nothing past them.
    for (int32_t top = 0; top < kHeight; top += kBandRows) {
        PlaceBand(top, std::min(top + kBandRows, kHeight));
        const std::size_t bandBytes = std::size_t(context.bandBottom - top) * context.bandStride;
        std::vector<uint8_t> drawn[2];
        const uint8_t fills[2] = {0xCD, 0x32};
        for (int k = 0; k < 2; ++k) {
            std::fill(pixels.begin(), pixels.end(), fills[k]);
            ASSERT_EQ(Command(kRenderBand), 0);
            EXPECT_TRUE(AllBytesAre(pixels, bandBytes, pixels.size(), fills[k]));
            drawn[k].assign(pixels.begin(), pixels.begin() + bandBytes);
        }
        EXPECT_EQ(drawn[0], drawn[1]) << "band at row " << top;
    }
    ASSERT_EQ(Command(kDestroyRenderer), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, NativePipeline, ::testing::ValuesIn(CorpusObjCases()), CorpusCaseName);

}  // namespace
