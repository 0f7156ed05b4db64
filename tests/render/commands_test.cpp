// The renderer commands against a recording runtime that the loader finds
// through a stand-in system: what the bridge calls, in which order, with
// which values, and what the bands get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/stores/handles.h"
#include "protocol/status.h"
#include "render/renderer.h"
#include "render/renderer_commands.h"
#include "render/runtime_loader.h"
#include "tests/render/bridge_fixture.h"
#include "tests/render/fake_runtime_library.h"
#include "tests/render/recording_runtime.h"

namespace {

// The fake system's libraries are keyed by full path, so this must equal the path the loader asks
// for, as the load event in the first test shows.
const std::u16string kRuntimePath = u"C:\\App\\required\\rt3d.dll";

// Adds a fake system and the recording runtime to the host's side. Tests adjust the libraries and
// the runtime's answers before command 100, because that command loads the library and reads the
// scene.
class Commands : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        FakeSystem().libraries[kRuntimePath] = FakeExports::Both;
        state = RecordingRuntimeState();
    }
    void TearDown() override {
        // Must come first: it sends command 102, which retires the instance and gives up the
        // runtime. The checks below would otherwise count a renderer that is still alive.
        BridgeFixture::TearDown();
        EXPECT_EQ(RuntimeUsers(), 0);
        EXPECT_FALSE(RuntimeLoaded());
        EXPECT_EQ(state->instancesLive, 0) << "an instance was not retired";
    }

    // Returns a copy, so a log taken before a command can be compared with the one after it.
    std::string Log() const { return std::string(state->log, state->logLength); }

    // As a member it lasts beyond TearDown, whose command 102 still frees the library through the
    // fake system.
    FakeSystemScope system;
    RecordingState* state = nullptr;
};

TEST_F(Commands, ALifetimeCallsTheRuntimeInOrder) {
    PrepareContext();
    RunTwoBandLifetime();
    EXPECT_EQ(Log(), ExpectedTwoBandLifetime(sizeof(Scene*)));
    // One acquire and one release of each service for the whole lifetime: the bands ask for none.
    EXPECT_EQ(ServiceEvents(), (std::vector<std::string>{"acquire descriptor 2", "acquire list 1",
                                                         "release descriptor 2", "release list 1"}));
    // Loaded by full path with its folder current, which is restored after.
    EXPECT_EQ(FakeSystem().events, (std::vector<std::string>{"cd C:\\App\\required\\",
                                                             "load C:\\App\\required\\rt3d.dll", "cd C:\\Work\\",
                                                             "free"}));
}

TEST_F(Commands, TheRuntimeDrawsIntoTheBandsPixels) {
    PrepareContext();
    Command(kCreateRenderer);
    PlaceBand(0, 480);
    // The fallback pattern would put 255 in the first byte, so 0x5A there shows that the runtime
    // drew.
    Command(kRenderBand);
    // The recording runtime marks the first byte and the last pixel's first byte.
    EXPECT_EQ(pixels[0], 0x5A);
    // The last pixel starts at 479 * 2560 + 639 * 4 = 1228796, four bytes before the end of the
    // 1228800 the image takes.
    EXPECT_EQ(pixels[479 * 2560 + 639 * 4], 0xA5);
    EXPECT_TRUE(AllBytesAre(pixels, 1, 4, 0));
}

TEST_F(Commands, TheHandlersReachTheRuntimeWithTheRenderer) {
    PrepareContext();
    Command(kCreateRenderer);
    EXPECT_NE(state->opener, nullptr);
    EXPECT_NE(state->messageHandler, nullptr);
    // The runtime hands this pointer back to the handlers, so it has to be the renderer itself.
    EXPECT_EQ(state->openerContext, context.renderer);
    EXPECT_EQ(state->messageContext, context.renderer);
    // Nothing is checked afterwards; the call only has to return.
    state->messageHandler(u"a text nobody reads", state->messageContext);
}

TEST_F(Commands, TwoRenderersShareOneLibraryWithAnInstanceEach) {
    PrepareContext();
    // Copied before command 100, so the second context has no renderer yet but shares the
    // descriptor, file record and service lookup.
    RendererContext second = context;
    Command(kCreateRenderer);
    EXPECT_EQ(RuntimeUsers(), 1);
    RenderCommand(kCreateRenderer, &second);
    EXPECT_EQ(RuntimeUsers(), 2);
    EXPECT_EQ(FakeSystem().loadedLibraries, 1);
    ASSERT_NE(second.renderer, nullptr);
    EXPECT_NE(second.renderer->instance, context.renderer->instance);
    EXPECT_EQ(state->instancesLive, 2);

    // The library has to survive this, as the second renderer still uses it; only the last one to
    // go frees it.
    Command(kDestroyRenderer);
    EXPECT_EQ(RuntimeUsers(), 1);
    EXPECT_TRUE(RuntimeLoaded());
    EXPECT_EQ(state->instancesLive, 1);
    // TearDown destroys only the fixture's own context, so a test with a second one has to destroy
    // that itself.
    RenderCommand(kDestroyRenderer, &second);
    EXPECT_EQ(RuntimeUsers(), 0);
    EXPECT_FALSE(RuntimeLoaded());
    EXPECT_EQ(FakeSystem().loadedLibraries, 0);
    const std::vector<std::string>& events = FakeSystem().events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "load C:\\App\\required\\rt3d.dll"), 1);
}

// Whatever keeps the runtime from reading the scene, the renderer stands
// and every band gets the fallback pattern.
struct Refusal {
    const char* name;
    FakeExports exports;      // of the library at the runtime's path; None: no library there
    // When false, exports is not used: the test empties the library map instead.
    bool libraryThere;
    // This and the three answers below are copied into the recording runtime, 0 standing for a
    // refusal at that step.
    uint8_t createsInstances;
    uint8_t initialiseAnswer;
    uint8_t viewportAnswer;
    uint8_t readSceneAnswer;
    bool instanceAfterCreate;  // the renderer keeps an instance without a scene
    const char* logEnd;        // the last lines of the runtime's log after command 102
};

class RefusedScene : public Commands, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedScene, BandsGetTheFallbackPattern) {
    const Refusal& r = GetParam();
    // SetUp has already registered a complete library, so each case replaces or removes it before
    // command 100 looks for it.
    if (r.libraryThere) {
        FakeSystem().libraries[kRuntimePath] = r.exports;
    } else {
        FakeSystem().libraries.clear();
    }
    state->createsInstances = r.createsInstances;
    state->initialiseAnswer = r.initialiseAnswer;
    state->viewportAnswer = r.viewportAnswer;
    state->readSceneAnswer = r.readSceneAnswer;

    PrepareContext();
    // A refusal is no error to the host: command 100 answers 0 and leaves a renderer whose
    // sceneReady is 0.
    ASSERT_EQ(Command(kCreateRenderer), 0);
    ASSERT_NE(context.renderer, nullptr);
    EXPECT_EQ(context.renderer->sceneReady, 0);
    EXPECT_EQ(context.renderer->instance != nullptr, r.instanceAfterCreate);
    // Counts renderers attached, not libraries loaded, so it is 1 even in the cases where no
    // library could be used.
    EXPECT_EQ(RuntimeUsers(), 1);

    PlaceBand(0, 2);
    Command(kRenderBand);
    // Two rows of 2560 bytes, in which the first of every four is 255 and the rest 0. ASSERT stops
    // at the first wrong byte instead of reporting thousands.
    for (std::size_t i = 0; i < 2 * 2560; ++i) ASSERT_EQ(pixels[i], i % 4 == 0 ? 255 : 0) << "byte " << i;
    const std::string logBefore = Log();
    Command(kDestroyRenderer);
    EXPECT_EQ(RuntimeUsers(), 0);
    const std::string log = Log();
    const std::string end = r.logEnd;
    EXPECT_GE(log.size(), end.size());
    // Without std::min a log shorter than the expected end would make the unsigned subtraction
    // wrap, and substr would throw.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), end.size())), end) << log;
    // Nothing drew: no band reached the runtime.
    EXPECT_EQ(logBefore.find("RenderToMemory"), std::string::npos);
    EXPECT_EQ(logBefore.find("GetCurrentDevice"), std::string::npos);
}

// The cases follow the order of starting up: library, exports, instance, Initialise, viewport,
// scene. A refusal by Initialise or the viewport keeps the instance until command 102, whereas a
// failed read gives it up at once.
const Refusal kRefusals[] = {
    {"NoLibrary", FakeExports::Both, false, 1, 1, 1, 1, false, ""},
    {"OneExport", FakeExports::CreateOnly, true, 1, 1, 1, 1, false, ""},
    {"NoExports", FakeExports::None, true, 1, 1, 1, 1, false, ""},
    {"NoInstance", FakeExports::Both, true, 0, 1, 1, 1, false, ""},
    {"InitialiseRefuses", FakeExports::Both, true, 1, 0, 1, 1, true, "#1 created\n#1 Initialise 0\n#1 retired\n"},
    {"ViewportRefused", FakeExports::Both, true, 1, 1, 0, 1, true,
     "#1 Initialise 0\n#1 SetViewport 0 0 0 640 480 640 480 0 0 10 10\n#1 retired\n"},
    // Retired as soon as the read fails, not again at the end.
    {"ReadSceneFails", FakeExports::Both, true, 1, 1, 1, 0, false, " 0 0\n#1 retired\n"},
};

// The name field becomes the last part of the test's name, so it must be unique in its table and
// hold only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Commands, RefusedScene, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, AnExceptionInACommandAnswersBadParametersAndLeavesWhatItMadeFor102) {
    state->readSceneThrows = 1;
    PrepareContext();
    // The exception strikes while the runtime reads the scene. By then the renderer and the scene
    // data are in the context, where command 102 can find them, and the services have been
    // released.
    EXPECT_EQ(Command(kCreateRenderer), errBadParameters);
    ASSERT_NE(context.renderer, nullptr);
    EXPECT_NE(context.sceneData, nullptr);
    EXPECT_EQ(HeldServiceCount(), 0);
    EXPECT_EQ(Command(kDestroyRenderer), 0);
    EXPECT_EQ(context.renderer, nullptr);
    EXPECT_EQ(context.sceneData, nullptr);
}

TEST_F(Commands, ALibraryWithOneExportIsReleasedAtOnce) {
    FakeSystem().libraries[kRuntimePath] = FakeExports::CreateOnly;
    PrepareContext();
    Command(kCreateRenderer);
    // Checked while the renderer still stands: a library lacking an export is freed during command
    // 100, not at command 102.
    EXPECT_FALSE(RuntimeLoaded());
    EXPECT_EQ(FakeSystem().loadedLibraries, 0);
    EXPECT_EQ(state->instancesCreated, 0);
}

TEST_F(Commands, AMissingRuntimeIsLookedForAgainByTheNextFirstRenderer) {
    FakeSystem().libraries.clear();
    PrepareContext();
    RendererContext second = context;
    Command(kCreateRenderer);
    Command(kDestroyRenderer);
    // The failed search ends with its last user. The library appears only after this, so the
    // second renderer can have a scene only if the loader searches afresh.
    EXPECT_EQ(RuntimeUsers(), 0);
    FakeSystem().libraries[kRuntimePath] = FakeExports::Both;
    RenderCommand(kCreateRenderer, &second);
    ASSERT_NE(second.renderer, nullptr);
    EXPECT_EQ(second.renderer->sceneReady, 1);
    RenderCommand(kDestroyRenderer, &second);
}

TEST_F(Commands, WithoutADescriptorTheRendererOnlyAttaches) {
    PrepareContext();
    // Set aside and restored at the end, because TearDown disposes of whatever descriptor the
    // context holds.
    HostHandle descriptor = context.sceneDescriptor;
    context.sceneDescriptor = nullptr;
    Command(kCreateRenderer);
    ASSERT_NE(context.renderer, nullptr);
    EXPECT_NE(context.renderer->instance, nullptr);
    EXPECT_EQ(context.sceneData, nullptr);
    // The instance is made, but without a scene to read it is not even initialised.
    EXPECT_EQ(Log(), "#1 created\n");
    EXPECT_TRUE(ServiceEvents().empty());
    PlaceBand(0, 1);
    Command(kRenderBand);
    // An instance alone is not enough to draw with, so the band gets the fallback pattern's 255,
    // 0.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    context.sceneDescriptor = descriptor;
}

TEST_F(Commands, ADescriptorThatReadsBackToNothingLeavesNoRenderer) {
    PrepareContext();
    HostHandle descriptor = context.sceneDescriptor;
    HostHandle garbage = standin::NewHandle(16);
    // Sixteen bytes of 0xEE form a live handle whose content is no descriptor, so it is the
    // reading that fails and not the lookup of the services.
    std::memset(*garbage, 0xEE, 16);
    context.sceneDescriptor = garbage;
    Command(kCreateRenderer);
    EXPECT_EQ(context.renderer, nullptr);
    // The block is set all the same, for command 102 to release.
    EXPECT_NE(context.sceneData, nullptr);
    EXPECT_EQ(context.sceneDataSize, int32_t{sizeof(Scene*)});
    EXPECT_EQ(HeldServiceCount(), 0);
    EXPECT_EQ(RuntimeUsers(), 0);
    Command(kDestroyRenderer);
    EXPECT_EQ(context.sceneData, nullptr);
    // This handle belongs to the test and the original to the fixture; both must be gone before
    // TearDown compares the handle counts.
    standin::DisposeHandle(garbage);
    context.sceneDescriptor = descriptor;
}

TEST_F(Commands, AHostWithoutTheServicesGivesNoScene) {
    PrepareContext();
    // The descriptor is still there but cannot be read without the services, so the outcome is no
    // renderer, unlike a context with no descriptor, which gets one.
    context.hostServices = nullptr;
    Command(kCreateRenderer);
    EXPECT_EQ(context.renderer, nullptr);
    EXPECT_EQ(RuntimeUsers(), 0);
}

// A document path that cannot become the stream's name leaves no renderer
// and loads nothing.
struct PathCase {
    const char* name;
    // Includes the three units of the drive prefix, which the test subtracts before adding
    // letters; a length of 1 or 2 would wrap around.
    std::size_t length;  // of the path, in units; 0: no path at all
    bool withDescriptor;
    bool renderer;
};

class DocumentPaths : public Commands, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DocumentPaths, DecideWhetherARendererStarts) {
    const PathCase& c = GetParam();
    PrepareContext();
    HostHandle descriptor = context.sceneDescriptor;
    if (!c.withDescriptor) context.sceneDescriptor = nullptr;
    if (c.length == 0) {
        fileRecord[0] = nullptr;
    } else {
        documentPath = u"C:\\" + std::u16string(c.length - 3, u'a');
        // The new string may lie elsewhere, so the record has to be pointed at it again.
        fileRecord[0] = documentPath.c_str();
    }
    Command(kCreateRenderer);
    EXPECT_EQ(context.renderer != nullptr, c.renderer);
    if (!c.renderer) {
        // No load, no change of folder and no acquire: the path is judged before any of these is
        // tried.
        EXPECT_TRUE(FakeSystem().events.empty());
        EXPECT_TRUE(ServiceEvents().empty());
    }
    context.sceneDescriptor = descriptor;
}

// The name may have at most 2047 units. With a descriptor ".p3d" is appended, so 2043 + 4 = 2047
// passes and 2044 + 4 = 2048 does not; without one the path counts alone, and the limits are 2047
// and 2048.
const PathCase kPathCases[] = {
    {"NoPath", 0, true, false},
    {"LongestWithP3d", 2043, true, true},
    {"OneTooLongForP3d", 2044, true, false},
    {"LongestWithoutDescriptor", 2047, false, true},
    {"OneTooLongWithoutDescriptor", 2048, false, false},
};

INSTANTIATE_TEST_SUITE_P(Commands, DocumentPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, NoFileRecordLeavesNoRenderer) {
    PrepareContext();
    // Here the record itself is missing, whereas the NoPath case has a record whose entry is null.
    context.documentPath = nullptr;
    Command(kCreateRenderer);
    EXPECT_EQ(context.renderer, nullptr);
    EXPECT_TRUE(FakeSystem().events.empty());
}

TEST_F(Commands, UnknownCommandsTouchNothing) {
    PrepareContext();
    for (int16_t command : {int16_t{99}, int16_t{117}, int16_t{0}, int16_t{-1}}) {
        const RendererContext before = context;
        EXPECT_EQ(Command(command), errBadParameters) << command;
        // Compares the whole context, so a change to any field shows, not just to the renderer.
        EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0) << command;
    }
    EXPECT_EQ(Log(), "");
}

TEST_F(Commands, ABandBeforeARendererWritesNothing) {
    PrepareContext();
    PlaceBand(0, 4);
    EXPECT_EQ(Command(kRenderBand), 0);
    // Without a renderer not even the fallback pattern is written, yet the command answers 0. The
    // range includes the 16 spare bytes behind the band.
    EXPECT_TRUE(AllBytesAre(pixels, 0, pixels.size(), 0));
}

// Bands that cannot be drawn are left alone, with or without a runtime.
struct BandGuard {
    const char* name;
    // Changes one field of a context that could otherwise be drawn, so that field alone explains
    // why the band is left alone. Lambdas without captures convert to this pointer type.
    void (*spoil)(RendererContext&);
};

class UndrawableBands : public Commands, public ::testing::WithParamInterface<BandGuard> {};

TEST_P(UndrawableBands, AreLeftAlone) {
    PrepareContext();
    Command(kCreateRenderer);
    PlaceBand(0, 4);
    GetParam().spoil(context);
    // Command 100 has already filled the log, so the band is judged by whether anything is added.
    const std::string before = Log();
    EXPECT_EQ(Command(kRenderBand), 0);
    // Looks at the fixture's buffer rather than context.bandPixels, which one case sets to null.
    EXPECT_TRUE(AllBytesAre(pixels, 0, pixels.size(), 0));
    EXPECT_EQ(Log(), before);
}

const BandGuard kBandGuards[] = {
    {"NoPixels", [](RendererContext& c) { c.bandPixels = nullptr; }},
    {"NoStride", [](RendererContext& c) { c.bandStride = 0; }},
    {"NegativeStride", [](RendererContext& c) { c.bandStride = -2560; }},
    {"NoWidth", [](RendererContext& c) { c.imageWidth = 0; }},
    {"NoHeight", [](RendererContext& c) { c.imageHeight = 0; }},
};

INSTANTIATE_TEST_SUITE_P(Commands, UndrawableBands, ::testing::ValuesIn(kBandGuards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, ACommittedDeviceIsLeftAsItIs) {
    // A device that already has a kind counts as committed. The log must therefore go from
    // GetCurrentDevice straight to the properties, with no search and no commit between them.
    state->currentDevice.deviceKind = 2;
    PrepareContext();
    Command(kCreateRenderer);
    PlaceBand(0, 10);
    Command(kRenderBand);
    const std::string log = Log();
    EXPECT_NE(log.find("#1 GetCurrentDevice\n#1 SetProperty 34 0\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("CommitDevice"), std::string::npos);
}

TEST_F(Commands, EveryDeviceNamedSoftwareIsSelected) {
    state->deviceCount = 4;
    std::strcpy(state->devices[1].name, "Softwarex");  // the terminator is part of the name
    std::strcpy(state->devices[2].name, "Software");
    state->devices[2].id = 21;
    std::strcpy(state->devices[3].name, "Software");
    state->devices[3].id = 22;
    PrepareContext();
    Command(kCreateRenderer);
    PlaceBand(0, 10);
    Command(kRenderBand);
    // Each match is selected as soon as its name is read, before the next device is asked about,
    // and the commit follows the whole search. So 21 is selected first, then 22, and the later one
    // is what gets committed.
    EXPECT_NE(Log().find("#1 GetDeviceInfo 0\n#1 GetDeviceInfo 1\n#1 GetDeviceInfo 2\n#1 SelectDevice 21\n"
                         "#1 GetDeviceInfo 3\n#1 SelectDevice 22\n#1 CommitDevice\n"),
              std::string::npos)
        << Log();
}

struct PatternCase {
    const char* name;
    int32_t rows;
    int32_t stride;
    std::vector<uint8_t> expected;  // the band's bytes, then what follows untouched
};

// Needs neither the host nor the runtime, since FillFallbackPattern works on a bare buffer.
class FallbackPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FallbackPattern, FillsEachRowWholeAndNothingAfter) {
    const PatternCase& c = GetParam();
    // The buffer is exactly as long as the expected bytes and starts as 0x11, so writing past the
    // rows would change the tail.
    std::vector<uint8_t> bytes(c.expected.size(), 0x11);
    FillFallbackPattern(bytes.data(), c.rows, c.stride);
    EXPECT_EQ(bytes, c.expected);
}

// Zero times gives the tail alone, which is how the cases without rows say that nothing may be
// written.
std::vector<uint8_t> Repeat(std::vector<uint8_t> unit, int times, std::vector<uint8_t> tail) {
    std::vector<uint8_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Three rows of 16 bytes are 48, or 12 groups of four. With a stride of 6 the pattern restarts on
// each row: the second begins with 255 at byte 6, where an unbroken run would have 0.
const PatternCase kPatterns[] = {
    {"ThreeRowsOfSixteen", 3, 16, Repeat({255, 0, 0, 0}, 12, {0x11, 0x11})},
    {"StrideSix", 2, 6, Repeat({255, 0, 0, 0, 255, 0}, 2, {0x11})},
    {"NoRows", 0, 8, Repeat({}, 0, {0x11, 0x11, 0x11})},
    {"NegativeRows", -3, 8, Repeat({}, 0, {0x11, 0x11, 0x11})},
};

INSTANTIATE_TEST_SUITE_P(Commands, FallbackPattern, ::testing::ValuesIn(kPatterns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
