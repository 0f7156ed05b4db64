// Fitting the runtime's camera to the scene: the pose maths and what goes
// back to the runtime through property 10.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "render/camera_setup.h"
#include "tests/render/recording_runtime.h"

namespace {

// The expected pose is kept apart from the input because different angles can give the same
// matrix, and then the round trip returns only one of them.
struct PoseCase {
    const char* name;
    CameraPose pose;
    CameraPose expected;  // after PoseToMatrix and MatrixToPose
};

class PoseRoundTrip : public ::testing::TestWithParam<PoseCase> {};

TEST_P(PoseRoundTrip, MatrixToPoseUndoesPoseToMatrix) {
    const PoseCase& c = GetParam();
    const std::array<double, 16> matrix = PoseToMatrix(c.pose);
    double m[16];
    std::copy(matrix.begin(), matrix.end(), m);
    const CameraPose back = MatrixToPose(m);
    EXPECT_NEAR(back.x, c.expected.x, 1e-9);
    EXPECT_NEAR(back.y, c.expected.y, 1e-9);
    EXPECT_NEAR(back.z, c.expected.z, 1e-9);
    // Near 90 degrees a sine hardly changes with its angle, so a tiny rounding in the matrix costs
    // far more in the angle than in the position. Hence the wider tolerance.
    EXPECT_NEAR(back.rotationX, c.expected.rotationX, 1e-6);
    EXPECT_NEAR(back.rotationY, c.expected.rotationY, 1e-6);
    EXPECT_NEAR(back.rotationZ, c.expected.rotationZ, 1e-6);
    // Every rotation row is a unit vector, and the last column is (0, 0, 0, 1).
    for (int row = 0; row < 3; ++row) {
        const double length = std::hypot(m[row * 4], m[row * 4 + 1], m[row * 4 + 2]);
        EXPECT_NEAR(length, 1.0, 1e-12) << "row " << row;
        EXPECT_EQ(m[row * 4 + 3], 0.0);
    }
    EXPECT_EQ(m[15], 1.0);
}

// In the two gimbal cases x comes back as 0 and z takes up the whole turn: 50 - 20 = 30 at 90
// degrees, and 40 + 10 = 50 at -90.
const PoseCase kPoseCases[] = {
    {"Straight", {0, 0, 10, 0, 0, 0}, {0, 0, 10, 0, 0, 0}},
    {"EachAxis", {1.5, -2, 3, 30, 0, 0}, {1.5, -2, 3, 30, 0, 0}},
    {"AllThree", {-4, 5, 6, 25, -40, 160}, {-4, 5, 6, 25, -40, 160}},
    {"NearTheEdges", {0, 0, 0, -179, 89, 179}, {0, 0, 0, -179, 89, 179}},
    // Straight up or down, x and z turn about one axis: only their difference survives.
    {"GimbalUp", {0, 0, 1, 20, 90, 50}, {0, 0, 1, 0, 90, 30}},
    {"GimbalDown", {0, 0, 1, 10, -90, 40}, {0, 0, 1, 0, -90, 50}},
};

// The case's name becomes part of the test's name, so it may hold only letters and digits and must
// not repeat.
INSTANTIATE_TEST_SUITE_P(Camera, PoseRoundTrip, ::testing::ValuesIn(kPoseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Elements are stored row by row, so the position fills elements 12 to 14 and the z of 10 lands in
// element 14.
TEST(PoseMatrix, StraightPoseIsTheIdentityWithThePositionInRowThree) {
    const std::array<double, 16> m = PoseToMatrix({0, 0, 10, 0, 0, 0});
    const std::array<double, 16> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-15) << "element " << i;
}

// The signs fix the direction of each turn. The cosine of 90 degrees is not exactly zero in
// floating point, hence the tolerance.
TEST(PoseMatrix, RotationsFollowTheirAxes) {
    // 90 degrees about z: the first row turns to (0, -1, 0).
    const std::array<double, 16> z = PoseToMatrix({0, 0, 0, 0, 0, 90});
    EXPECT_NEAR(z[0], 0, 1e-15);
    EXPECT_NEAR(z[1], -1, 1e-15);
    EXPECT_NEAR(z[4], 1, 1e-15);
    // 90 degrees about x: the second row's z is -1.
    const std::array<double, 16> x = PoseToMatrix({0, 0, 0, 90, 0, 0});
    EXPECT_NEAR(x[6], -1, 1e-15);
    EXPECT_NEAR(x[9], 1, 1e-15);
}

// Element 2 holds the sine of y with its sign turned, here one step above 1 as rounding can leave
// it. The inverse sine of such a value is NaN, so it has to be limited to 1, which gives -90
// degrees.
TEST(PoseMatrix, ASineRoundedPastOneStillGivesAPose) {
    double m[16] = {0, 0, 1.0000000000000002, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    const CameraPose pose = MatrixToPose(m);
    EXPECT_NEAR(pose.rotationY, -90.0, 1e-6);
    EXPECT_FALSE(std::isnan(pose.rotationZ));
}

// Takes an instance straight from the recording runtime, without the loader. The recording state
// outlives a single test, so it is reset before each one, and the tests then change the camera or
// box it will report.
class CameraFitting : public ::testing::Test {
protected:
    void SetUp() override {
        state = RecordingRuntimeState();
        ResetRecording(*state);
        renderer.instance = RecordingCreateInstance();
    }
    void TearDown() override { RecordingRetireInstance(renderer.instance); }

    RecordingState* state = nullptr;
    Renderer renderer;
};

// The box runs from -1 to 1 on each axis, so its diagonal is 2 * sqrt(3) = 3.4641, and the camera
// stands 10 from its centre. Near is 10 * cos(30 degrees) - 3.4641 = 5.1962, using half the field
// of view, far is 10 + 3.4641 = 13.4641, and the inverse scale is 1 / 3.4641 = 0.288675.
TEST_F(CameraFitting, KnownCameraAndBoxGiveTheFittedRecord) {
    SetUpInitialView(&renderer);
    const CameraRecord& set = state->cameraSet;
    const double diagonal = 2 * std::sqrt(3.0);
    EXPECT_NEAR(set.nearDistance, std::cos(std::numbers::pi / 6) * 10 - diagonal, 1e-9);
    EXPECT_NEAR(set.nearDistance, 5.1962, 1e-4);
    EXPECT_NEAR(set.farDistance, 13.4641, 1e-4);
    EXPECT_NEAR(set.targetDistance, 10.0, 1e-12);
    EXPECT_NEAR(set.inverseScale, 0.288675, 1e-6);
    EXPECT_NEAR(set.fieldOfView, std::numbers::pi / 3, 1e-12);
    EXPECT_EQ(set.projection, 0);
    EXPECT_EQ(set.clipMode, 3);
    EXPECT_EQ(set.viewFitted, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(set.viewMatrix[i], state->camera.viewMatrix[i], 1e-12) << i;
    // The scene's box as the renderer keeps it.
    EXPECT_EQ(renderer.cornerA[0], -1);
    EXPECT_EQ(renderer.cornerB[2], 1);
    EXPECT_EQ(renderer.sceneCentre[1], 0);
}

// Each value differs from the one in the initial record, so a field reset on the way back would
// show.
TEST_F(CameraFitting, FieldsTheBridgeDoesNotSetKeepTheRuntimesValues) {
    state->camera.cameraIndex = 4;
    state->camera.aspectRatio = 1.25;
    state->camera.zoom = 3.0;
    state->camera.pixelAspect = 0.5;
    state->camera.locked = 1;
    state->camera.frame = 17;
    SetUpInitialView(&renderer);
    const CameraRecord& set = state->cameraSet;
    EXPECT_EQ(set.cameraIndex, 4);
    EXPECT_EQ(set.aspectRatio, 1.25);
    EXPECT_EQ(set.zoom, 3.0);
    EXPECT_EQ(set.pixelAspect, 0.5);
    EXPECT_EQ(set.locked, 1);
    EXPECT_EQ(set.frame, 17);
}

TEST_F(CameraFitting, TheRuntimeIsAskedWithTheInitialRecord) {
    SetUpInitialView(&renderer);
    const CameraRecord& asked = state->cameraAsked;
    // Indices 0, 5, 10 and 15 are the diagonal, so this is the identity matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(asked.viewMatrix[i], i % 5 == 0 ? 1.0 : 0.0) << "element " << i;
    EXPECT_EQ(asked.projection, 0);
    EXPECT_EQ(asked.cameraIndex, -1);
    EXPECT_EQ(asked.fieldOfView, 1.5);
    EXPECT_EQ(asked.inverseScale, 100.0);
    EXPECT_EQ(asked.clipMode, 1);
    EXPECT_EQ(asked.aspectRatio, 1.0);
    EXPECT_EQ(asked.nearDistance, -1.0);
    EXPECT_EQ(asked.farDistance, -1.0);
    EXPECT_EQ(asked.viewFitted, 0);
    EXPECT_EQ(asked.targetDistance, 1.0);
    EXPECT_EQ(asked.zoom, 1.0);
    EXPECT_EQ(asked.pixelAspect, 1.0);
    EXPECT_EQ(asked.locked, 0);
    EXPECT_EQ(asked.frame, 0);
}

// The cosine of a zero angle is 1, so near becomes the plain distance less the diagonal: 10 -
// 3.4641 = 6.5359.
TEST_F(CameraFitting, AFieldOfViewOfZeroKeepsTheRuntimesAndStillSetsNear) {
    state->camera.fieldOfView = 0.0;
    SetUpInitialView(&renderer);
    EXPECT_EQ(state->cameraSet.fieldOfView, 0.0);
    EXPECT_NEAR(state->cameraSet.nearDistance, 10 - 2 * std::sqrt(3.0), 1e-9);
}

TEST_F(CameraFitting, ACameraInsideTheBoxGetsANegativeNear) {
    // Element 14 is the camera's z, and 0.5 lies inside the box. Near comes to 0.4330 - 3.4641 =
    // -3.0311 and is passed on as it is, not raised to zero.
    state->camera.viewMatrix[14] = 0.5;
    SetUpInitialView(&renderer);
    EXPECT_LT(state->cameraSet.nearDistance, 0.0);
    EXPECT_NEAR(state->cameraSet.farDistance, 0.5 + 2 * std::sqrt(3.0), 1e-9);
}

// The diagonal is zero here and its inverse would be infinite, so a scale of 1 stands in for it.
TEST_F(CameraFitting, ABoxOfOnePointScalesByOne) {
    const double point[6] = {2, 3, 4, 2, 3, 4};
    std::copy(point, point + 6, state->bounds);
    SetUpInitialView(&renderer);
    EXPECT_EQ(state->cameraSet.inverseScale, 1.0);
    EXPECT_TRUE(std::isfinite(state->cameraSet.nearDistance));
}

// The bounds hold the low corner, then the high one. From the camera at (0, 0, 10) to the centre
// the offset is (3, 4, -8), which gives sqrt(89) = 9.434 for the target distance and 15.434 for
// far.
TEST_F(CameraFitting, AnOffCentreBoxMeasuresFromItsCentre) {
    const double box[6] = {2, 2, 0, 4, 6, 4};  // centre (3, 4, 2), diagonal 6
    std::copy(box, box + 6, state->bounds);
    SetUpInitialView(&renderer);
    const double toCentre = std::sqrt(9.0 + 16.0 + 64.0);
    EXPECT_NEAR(state->cameraSet.targetDistance, toCentre, 1e-12);
    EXPECT_NEAR(state->cameraSet.farDistance, toCentre + 6, 1e-12);
    EXPECT_NEAR(state->cameraSet.inverseScale, 1.0 / 6, 1e-12);
}

// With no instance each of the three calls has to return early, leaving the corners and the
// reading at zero.
TEST(CameraWithoutInstance, NothingIsAsked) {
    Renderer renderer;
    SetUpInitialView(&renderer);
    ReadSceneBounds(&renderer);
    EXPECT_EQ(renderer.cornerA[0], 0.0);
    const CameraReading reading = ReadCamera(&renderer);
    EXPECT_EQ(reading.fieldOfView, 0.0);
}

}  // namespace
