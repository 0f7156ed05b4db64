// The runtime instance's operations at the positions the runtime has them,
// spelled as numbers: a virtual added, dropped or moved in the instance's
// class shows up as the wrong operation answering.
#include <gtest/gtest.h>

#include <string>

#include "render/runtime_streams.h"
#include "tests/render/operation_table.h"
#include "tests/render/recording_runtime.h"

namespace {

// Each case calls one virtual function of a recording instance by its table position and compares
// only the text that the call adds to the log. A row of kPositions holds the test's name, a lambda
// that makes the call with fully typed arguments, and the expected log line. The fixture resets
// the shared recording state, creates an instance, runs the lambda and retires the instance. Every
// expected line starts with #1, so the reset has to come before the creation.
struct PositionCase {
    const char* name;
    void (*call)(void* instance);
    const char* logged;
};

class RuntimePositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(RuntimePositions, ReachTheirOperation) {
    RecordingState* state = RecordingRuntimeState();
    ResetRecording(*state);
    RuntimeInstance* instance = RecordingCreateInstance();
    // Taken after the creation, so that anything logged up to here stays out of the comparison;
    // retiring comes after the check for the same reason.
    const uint32_t before = state->logLength;
    GetParam().call(instance);
    EXPECT_EQ(std::string(state->log + before, state->logLength - before), GetParam().logged);
    RecordingRetireInstance(instance);
}

// These objects have namespace scope because the lambdas must capture nothing to convert to the
// plain function pointer in PositionCase.
DeviceRecord device;
RenderTarget target{2, 1, 8, nullptr};
uint8_t pixels[8];
double values[16];
// SetProperty receives the address of this value, so the -2 in its expected line shows that the
// value was read through the pointer.
const int32_t lighting = -2;

void HOSTCALL NoMessage(const char16_t*, void*) {}
V4CRuntimeStream* HOSTCALL NoFile(const char16_t*, void*) { return nullptr; }

// A position without a row, such as 1 or 14, is not called here. The casts matter where a template
// deduces its types: a bare nullptr would arrive as std::nullptr_t, not as the pointer type.
const PositionCase kPositions[] = {
    {"Initialise", [](void* i) { CallAtPosition<uint8_t>(i, 0, int32_t{0}); }, "#1 Initialise 0\n"},
    {"SetMessageHandler",
     [](void* i) { CallAtPosition<void>(i, 12, RuntimeMessageHandler{NoMessage}, static_cast<void*>(nullptr)); },
     "#1 SetMessageHandler null\n"},
    {"SetFileOpener", [](void* i) { CallAtPosition<void>(i, 13, RuntimeFileOpener{NoFile}, static_cast<void*>(&device)); },
     "#1 SetFileOpener context\n"},
    {"SetNamedMode", [](void* i) { CallAtPosition<void>(i, 21, static_cast<const char16_t*>(u"Rotate"), int32_t{0}); },
     "#1 SetNamedMode Rotate 0\n"},
    {"ReadScene",
     [](void* i) {
         // The stream has a name but no block, hence size 0 in the expected line. It dies with the
         // lambda, so its pointer must not be used after the call.
         U3DBitStream stream;
         stream.SetName(u"x.p3d");
         CallAtPosition<uint8_t>(i, 24, static_cast<V4CRuntimeStream*>(&stream), int32_t{0}, int32_t{0});
     },
     "#1 ReadScene x.p3d size 0 0 0\n"},
    {"SetViewport",
     [](void* i) {
         CallAtPosition<uint8_t>(i, 30, static_cast<void*>(nullptr), int32_t{0}, int32_t{0}, int32_t{64}, int32_t{48},
                                 64.0, 48.0, int32_t{1}, int32_t{2}, int32_t{3}, int32_t{4});
     },
     "#1 SetViewport 0 0 0 64 48 64 48 1 2 3 4\n"},
    {"RenderToMemory",
     [](void* i) {
         target.pixels = pixels;
         CallAtPosition<void>(i, 31, static_cast<const RenderTarget*>(&target));
     },
     "#1 RenderToMemory 2 1 8\n"},
    {"PostLoadSetup", [](void* i) { CallAtPosition<void>(i, 34, int32_t{0}, int32_t{1}, int32_t{-1}); },
     "#1 PostLoadSetup 0 1 -1\n"},
    {"GetDeviceCount", [](void* i) { CallAtPosition<uint32_t>(i, 37); }, "#1 GetDeviceCount\n"},
    {"GetDeviceInfo", [](void* i) { CallAtPosition<void>(i, 38, uint32_t{1}, &device); }, "#1 GetDeviceInfo 1\n"},
    {"SelectDevice", [](void* i) { CallAtPosition<void>(i, 39, int32_t{12}); }, "#1 SelectDevice 12\n"},
    {"GetCurrentDevice", [](void* i) { CallAtPosition<void>(i, 40, &device); }, "#1 GetCurrentDevice\n"},
    {"GetDefaultDevice", [](void* i) { CallAtPosition<void>(i, 41, &device); }, "#1 GetDefaultDevice\n"},
    {"GetProperty", [](void* i) { CallAtPosition<void>(i, 42, int32_t{35}, static_cast<void*>(values), int32_t{0}); },
     "#1 GetProperty 35 0\n"},
    {"SetProperty", [](void* i) { CallAtPosition<void>(i, 43, int32_t{2}, static_cast<const void*>(&lighting)); },
     "#1 SetProperty 2 -2\n"},
    {"CommitDevice", [](void* i) { CallAtPosition<void>(i, 80); }, "#1 CommitDevice\n"},
};

INSTANTIATE_TEST_SUITE_P(Runtime, RuntimePositions, ::testing::ValuesIn(kPositions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
