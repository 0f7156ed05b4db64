/*
 * Makes a camera that frames the scene's bounds, and turns a camera record with an image size into
 * the view used for drawing. Both rest on a sphere around the bounds, which sets the framing
 * distance and the scale for judging the near distance. A record whose axes or position cannot be
 * used is replaced by the framing camera and converted by the same path. Records hold doubles,
 * views hold floats.
 */
#include "platform/runtime/core/camera.h"

#include <algorithm>
#include <cmath>

namespace rt3d {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFramingFieldOfView = 35.0 * kPi / 180.0;
constexpr double kFramingTurn = 30.0 * kPi / 180.0;     // towards +X from straight ahead
constexpr double kFramingElevation = 20.0 * kPi / 180.0;
constexpr double kFramingMargin = 1.05;                 // of the distance at which the sphere just fits

struct Sphere {
    double centre[3];
    double radius;
};

// The sphere through the box's corners: its radius is half the diagonal, so a box of 2 x 2 x 2
// gives about 1.73. Empty bounds give the unit sphere at the origin.
Sphere SphereOf(const Bounds& b) {
    if (b.empty) return {{0, 0, 0}, 1};
    Sphere s{};
    double squared = 0;
    for (int a = 0; a < 3; ++a) {
        s.centre[a] = 0.5 * (b.lower[a] + b.upper[a]);
        const double half = 0.5 * (b.upper[a] - b.lower[a]);
        squared += half * half;
    }
    s.radius = std::sqrt(squared);
    // Written as a negated comparison so that NaN is caught along with zero. Bounds of a single
    // point get radius 1, which keeps the distance above zero and the inverse scale finite.
    if (!(s.radius > 0) || !std::isfinite(s.radius)) s.radius = 1;
    return s;
}

bool FiniteRow(const double* m) { return std::isfinite(m[0]) && std::isfinite(m[1]) && std::isfinite(m[2]); }

F3 Row(const double* m) { return {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])}; }

}  // namespace

CameraRecord FramingCamera(const Bounds& bounds) {
    const Sphere s = SphereOf(bounds);
    // A sphere touches the edges of the view cone at radius / sin(half angle), not tan. For radius
    // 1 and 35 degrees that is about 3.33, and 3.49 with the margin.
    const double distance = s.radius / std::sin(kFramingFieldOfView / 2) * kFramingMargin;
    const double back[3] = {std::sin(kFramingTurn) * std::cos(kFramingElevation),
                            -std::cos(kFramingTurn) * std::cos(kFramingElevation), std::sin(kFramingElevation)};
    // Right = forward x Z, up = right x forward, with forward = -back.
    const double rightLength = std::hypot(back[0], back[1]);
    // The level part of back turned by a quarter, which gives about (0.87, 0.5, 0). The length
    // divided by is the cosine of the elevation, so the elevation must stay away from 90 degrees.
    const double right[3] = {-back[1] / rightLength, back[0] / rightLength, 0};
    const double up[3] = {back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                          back[0] * right[1] - back[1] * right[0]};

    CameraRecord r{};
    // Each row takes four values; the fourth of the three axis rows stays 0 from the
    // initialisation, and that of the position row is set to 1 below.
    for (int a = 0; a < 3; ++a) {
        r.viewMatrix[a] = right[a];
        r.viewMatrix[4 + a] = up[a];
        r.viewMatrix[8 + a] = back[a];
        r.viewMatrix[12 + a] = s.centre[a] + back[a] * distance;
    }
    r.viewMatrix[15] = 1;
    r.projection = 0;
    r.cameraIndex = -1;
    r.fieldOfView = kFramingFieldOfView;
    r.inverseScale = 1 / (2 * s.radius);
    r.clipMode = 3;
    r.aspectRatio = 1;
    // Leaves one radius of room before and behind the sphere: for radius 1 the range is about 1.49
    // to 5.49.
    r.nearDistance = std::max(distance - 2 * s.radius, 0.01 * distance);
    r.farDistance = distance + 2 * s.radius;
    r.targetDistance = distance;
    r.zoom = 1;
    r.pixelAspect = 1;
    return r;
}

View ViewOf(const CameraRecord& record, int width, int height, const Bounds& bounds) {
    const double* m = record.viewMatrix;
    View v;
    v.back = NormalizeOr(Row(m + 8), F3{});
    // The part of the right axis along back is removed first, so the view's axes are perpendicular
    // even when the record's are not quite.
    v.right = NormalizeOr(Row(m) - v.back * Dot(Row(m), v.back), F3{});
    // A normalised axis has length about 1 and the fallback passed above has length 0, so 0.5
    // tells them apart. Row 1 is not tested because up is rebuilt from the other two axes.
    const bool usable = FiniteRow(m) && FiniteRow(m + 8) && FiniteRow(m + 12) && Length(v.back) > 0.5f &&
                        Length(v.right) > 0.5f;
    if (!usable) return ViewOf(FramingCamera(bounds), width, height, bounds);
    v.up = Cross(v.back, v.right);
    v.position = Row(m + 12);

    double fov = record.fieldOfView;
    // The negated test also catches NaN. The upper limit stays below pi, where the tangent of the
    // half angle grows without bound and the focal length would shrink to nothing.
    if (!(fov > 1e-3 && fov < 3.1)) fov = kFramingFieldOfView;
    // Uses the smaller image side: 512 x 256 pixels at 35 degrees give 128 / tan(17.5 degrees),
    // about 406.
    v.focal = static_cast<float>(0.5 * std::min(width, height) / std::tan(fov / 2));
    v.centreX = 0.5f * static_cast<float>(width);
    v.centreY = 0.5f * static_cast<float>(height);

    const Sphere s = SphereOf(bounds);
    const double dx = s.centre[0] - m[12], dy = s.centre[1] - m[13], dz = s.centre[2] - m[14];
    // The distance from the camera to the far side of the sphere. It is above zero even with the
    // camera at the centre, because the radius is.
    const double depth = std::sqrt(dx * dx + dy * dy + dz * dz) + s.radius;
    const double nearest = 1e-6 * depth;
    double nearDistance = record.nearDistance;
    // With a depth of 100, a near distance of 0 becomes 0.1, while 0.5 is kept.
    if (!std::isfinite(nearDistance) || nearDistance <= nearest) nearDistance = std::max(1e-3 * depth, nearest);
    double farDistance = record.farDistance;
    if (!std::isfinite(farDistance) || farDistance <= nearDistance) farDistance = 1e30;
    v.nearDistance = static_cast<float>(nearDistance);
    v.farDistance = static_cast<float>(farDistance);
    return v;
}

// Compares exactly, without a tolerance, and a NaN in any field makes views unequal. A field added
// to View has to be added here too, or bins made for a different view would pass as matching.
bool operator==(const View& a, const View& b) {
    auto same = [](F3 p, F3 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return same(a.position, b.position) && same(a.right, b.right) && same(a.up, b.up) && same(a.back, b.back) &&
           a.focal == b.focal && a.centreX == b.centreX && a.centreY == b.centreY &&
           a.nearDistance == b.nearDistance && a.farDistance == b.farDistance;
}

}  // namespace rt3d
