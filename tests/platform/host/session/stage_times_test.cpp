// Stage times as objhost -v derives them from the timed calls of one open.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/host/session/stage_times.h"

namespace {

using standin::StageTimes;
using standin::TimedCall;
using K = TimedCall::Kind;

// One recorded open and the stages it should give. `expected` is filled by position: parse,
// descriptor, scene release, read back, scene preparation, drawing, after drawing.
struct StageCase {
    const char* name;
    std::vector<TimedCall> calls;
    StageTimes expected;
};

class Stages : public ::testing::TestWithParam<StageCase> {};

// Whether a stage has a time at all is compared first, so neither optional is dereferenced while
// empty. The assertion leaves only this helper, and the remaining stages are still checked.
void ExpectStage(const std::optional<double>& actual, const std::optional<double>& expected, const char* stage) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << stage;
    if (expected) {
        EXPECT_DOUBLE_EQ(*actual, *expected) << stage;
    }
}

TEST_P(Stages, FollowTheCallsOfTheOpen) {
    const StageTimes stages = standin::DeriveStageTimes(GetParam().calls);
    const StageTimes& expected = GetParam().expected;
    ExpectStage(stages.parse, expected.parse, "parse");
    ExpectStage(stages.descriptor, expected.descriptor, "descriptor");
    ExpectStage(stages.sceneRelease, expected.sceneRelease, "scene release");
    ExpectStage(stages.readBack, expected.readBack, "read back");
    ExpectStage(stages.scenePreparation, expected.scenePreparation, "scene preparation");
    ExpectStage(stages.drawing, expected.drawing, "drawing");
    ExpectStage(stages.afterDrawing, expected.afterDrawing, "after drawing");
}

// Read start and read continue up to the row loop: progress 0 and 2, then
// 3, the read's services, 256, 512, and their release.
std::vector<TimedCall> UpToRows() {
    // Gives parse 11.0 - 1.0 = 10 (progress 3 to 256), descriptor 15.0 - 11.0 = 4 (256 to 512) and
    // scene release 15.5 - 15.0 = 0.5 (512 to the last release).
    return {{K::Progress, 0, 0.5},  {K::Progress, 2, 0.6},  {K::AbortTest, 0, 0.7}, {K::Progress, 3, 1.0},
            {K::AbortTest, 0, 1.1}, {K::Acquire, 0, 1.2},   {K::Acquire, 0, 1.3},   {K::Progress, 256, 11.0},
            {K::AbortTest, 0, 11.1}, {K::Progress, 512, 15.0}, {K::AbortTest, 0, 15.1}, {K::Release, 0, 15.2},
            {K::Release, 0, 15.5}};
}

std::vector<TimedCall> With(std::vector<TimedCall> calls, std::vector<TimedCall> more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

const StageCase kStageCases[] = {
    {"OneBand",
     With(UpToRows(), {{K::Acquire, 0, 16.0}, {K::Acquire, 0, 16.1}, {K::Release, 0, 19.0}, {K::Release, 0, 20.0},
                       {K::AbortTest, 0, 50.0}, {K::Commit, 0, 80.0}, {K::Commit, 0, 80.1}, {K::Returned, 0, 92.6},
                       {K::Progress, 0, 93.0}, {K::Returned, 0, 93.5}}),
     {10.0, 4.0, 0.5, 4.0, 30.0, 30.0, 12.5}},
    {"TwoBands",
     With(UpToRows(), {{K::Acquire, 0, 16.0}, {K::Release, 0, 20.0}, {K::AbortTest, 0, 50.0}, {K::Commit, 0, 60.0},
                       {K::Commit, 0, 61.0}, {K::AbortTest, 0, 70.0}, {K::Commit, 0, 75.0}, {K::Returned, 0, 77.0}}),
     {10.0, 4.0, 0.5, 4.0, 30.0, 15.0, 2.0}},
    // The open never came back from drawing: the host cannot tell its end.
    {"NoReturnAfterTheRows",
     With(UpToRows(), {{K::Acquire, 0, 16.0}, {K::Release, 0, 20.0}, {K::AbortTest, 0, 50.0}, {K::Commit, 0, 60.0}}),
     {10.0, 4.0, 0.5, 4.0, 30.0, 10.0, std::nullopt}},
    // A stop before the first row leaves the band without drawing time.
    {"StoppedBeforeItsRows",
     With(UpToRows(), {{K::Acquire, 0, 16.0}, {K::Release, 0, 20.0}, {K::AbortTest, 0, 50.0}, {K::Returned, 0, 51.0}}),
     {10.0, 4.0, 0.5, 4.0, 30.0, 0.0, std::nullopt}},
    // A 3D layer without rows: the renderer never runs.
    {"LayerOnly", UpToRows(), {10.0, 4.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    {"StoppedWhileParsing",
     {{K::Progress, 0, 0.5}, {K::Progress, 3, 1.0}, {K::Acquire, 0, 1.2}, {K::Release, 0, 2.0}},
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Objhost, Stages, ::testing::ValuesIn(kStageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
