/*
 * Moves the camera between the runtime's record and a pose of position and angles, and fits its
 * depth range to the scene's box. SetUpInitialView runs the whole path: the current record becomes
 * a pose, the box gives a scale, and SetUpCamera turns both back into a record that it sets on the
 * instance. The renderer's corners and centre are shared state that ReadSceneBounds refills before
 * distances are taken from them. Angles are degrees in poses and arguments, radians in the record.
 */
#include "render/camera_setup.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
// Below this cosine of the rotation about y, x and z turn about one axis.
constexpr double kGimbalThreshold = 0.005;

double Distance(const double (&a)[3], const double (&b)[3]) {
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The defaults go in first, so a field the runtime leaves unwritten still holds a defined value.
CameraRecord FetchCamera(RuntimeInstance* instance) {
    CameraRecord record = InitialCameraRecord();
    instance->GetProperty(kPropertyCamera, &record, 0);
    return record;
}

}  // namespace

CameraRecord InitialCameraRecord() {
    CameraRecord record;
    std::memset(&record, 0, sizeof record);
    // Steps of five hit elements 0, 5, 10 and 15, the diagonal, which makes the matrix an
    // identity.
    for (int i = 0; i < 4; ++i) record.viewMatrix[i * 5] = 1.0;
    record.projection = 0;
    record.cameraIndex = -1;
    record.fieldOfView = 1.5;
    record.inverseScale = 100.0;
    record.clipMode = 1;
    record.aspectRatio = 1.0;
    record.nearDistance = -1.0;
    record.farDistance = -1.0;
    record.targetDistance = 1.0;
    record.zoom = 1.0;
    record.pixelAspect = 1.0;
    return record;
}

void SetUpInitialView(Renderer* renderer) {
    if (renderer == nullptr || renderer->instance == nullptr) return;
    const CameraReading camera = ReadCamera(renderer);
    ReadSceneBounds(renderer);
    // The box's diagonal: corners (0, 0, 0) and (3, 4, 0) give 5, which SetUpCamera stores as an
    // inverse scale of 0.2.
    double scale = Distance(renderer->cornerA, renderer->cornerB);
    // A box of one point has no size to scale by.
    if (scale == 0.0) scale = 1.0;
    SetUpCamera(renderer, camera.pose, camera.fieldOfView, scale);
}

CameraReading ReadCamera(Renderer* renderer) {
    if (renderer == nullptr || renderer->instance == nullptr) return {};
    const CameraRecord record = FetchCamera(renderer->instance);
    return {MatrixToPose(record.viewMatrix), record.fieldOfView * kRadiansToDegrees};
}

void ReadSceneBounds(Renderer* renderer) {
    if (renderer == nullptr || renderer->instance == nullptr) return;
    double corners[6] = {};
    renderer->instance->GetProperty(kPropertySceneBounds, corners, 0);
    for (int i = 0; i < 3; ++i) {
        renderer->cornerA[i] = corners[i];
        renderer->cornerB[i] = corners[3 + i];
        renderer->sceneCentre[i] = (corners[i] + corners[3 + i]) * 0.5;
    }
}

void SetUpCamera(Renderer* renderer, const CameraPose& pose, double fieldOfView, double scale) {
    if (renderer == nullptr || renderer->instance == nullptr) return;
    // Starting from the current record keeps the runtime's values in the fields not set below.
    CameraRecord record = FetchCamera(renderer->instance);
    const std::array<double, 16> matrix = PoseToMatrix(pose);
    std::memcpy(record.viewMatrix, matrix.data(), sizeof record.viewMatrix);
    // Read anew because a caller may come here without SetUpInitialView, and the distances below
    // need the box.
    ReadSceneBounds(renderer);

    const double position[3] = {pose.x, pose.y, pose.z};
    const double toCentre = Distance(renderer->sceneCentre, position);
    const double diagonal = Distance(renderer->cornerA, renderer->cornerB);
    // With 60 degrees, a centre 10 away and a diagonal of 2, near is 0.866 * 10 - 2 = 6.66 and far
    // is 12.
    record.nearDistance = std::cos(fieldOfView * kDegreesToRadians * 0.5) * toCentre - diagonal;
    record.farDistance = toCentre + diagonal;
    // An angle of 0 or less leaves the fetched one in the record.
    if (fieldOfView > 0.0) record.fieldOfView = fieldOfView * kDegreesToRadians;
    record.targetDistance = toCentre;
    record.projection = 0;
    record.inverseScale = 1.0 / scale;
    record.clipMode = 3;
    record.viewFitted = 1;
    renderer->instance->SetProperty(kPropertyCamera, &record);
}

// A turn of 90 about z alone gives the rows (0, -1, 0), (1, 0, 0) and (0, 0, 1). MatrixToPose
// relies on these exact signs and places, so the two must change together.
std::array<double, 16> PoseToMatrix(const CameraPose& pose) {
    const double a = pose.rotationX * kDegreesToRadians;
    const double b = pose.rotationY * kDegreesToRadians;
    const double g = pose.rotationZ * kDegreesToRadians;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cg = std::cos(g), sg = std::sin(g);
    return {
        cg * cb,                     -sg * cb,                    -sb,      0.0,
        sg * ca - cg * sa * sb,      sg * sa * sb + cg * ca,      -cb * sa, 0.0,
        cg * sb * ca + sg * sa,      cg * sa - sg * sb * ca,      cb * ca,  0.0,
        pose.x,                      pose.y,                      pose.z,   1.0,
    };
}

CameraPose MatrixToPose(const double (&m)[16]) {
    CameraPose pose{};
    // Rounding can carry the sine a hair past 1, where asin has no answer.
    const double b = -std::asin(std::fmin(std::fmax(m[2], -1.0), 1.0));
    // The arcsine stays within ±90 degrees, so k is not negative and the divisions keep their
    // signs. A turn of 120 about y alone therefore comes back as 60 with half turns about x and z,
    // the same orientation.
    const double k = std::cos(b);
    pose.rotationY = b * kRadiansToDegrees;
    if (std::fabs(k) > kGimbalThreshold) {
        pose.rotationX = std::atan2(-m[6] / k, m[10] / k) * kRadiansToDegrees;
        pose.rotationZ = std::atan2(-m[1] / k, m[0] / k) * kRadiansToDegrees;
    } else {
        // Only the difference of the two turns can be told here, so z takes it all: with y at 90,
        // x at 30 and z at 50 come back as 0 and 20.
        pose.rotationX = 0.0;
        pose.rotationZ = std::atan2(m[4], m[5]) * kRadiansToDegrees;
    }
    pose.x = m[12];
    pose.y = m[13];
    pose.z = m[14];
    return pose;
}
