#include "platform/runtime/core/setup/camera.h"

#include <algorithm>
#include <cmath>

namespace rt3d {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFramingFieldOfView = 35.0 * kPi / 180.0;
constexpr double kFramingTurn = 30.0 * kPi / 180.0;     // towards +X from straight ahead
constexpr double kFramingElevation = 20.0 * kPi / 180.0;
// The share of the field of view the framed box's wider projected extent
// takes, the rest left as a margin.
constexpr double kFramingFill = 0.9;

struct Sphere {
    double centre[3];
    double radius;
};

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
    if (!(s.radius > 0) || !std::isfinite(s.radius)) s.radius = 1;
    return s;
}

F3 Row(const double* m) { return {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])}; }

// Finite once in the renderer's floats, which hold less than doubles.
bool FiniteRow(const double* m) {
    const F3 r = Row(m);
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z);
}

// Whether the record's axes and position (taken relative to `origin`) can
// be drawn with.
bool Usable(const CameraRecord& record, const double (&origin)[3]) {
    const double* m = record.viewMatrix;
    const F3 back = NormalizeOr(Row(m + 8), F3{});
    const F3 right = NormalizeOr(Row(m) - back * Dot(Row(m), back), F3{});
    const double position[3] = {m[12] - origin[0], m[13] - origin[1], m[14] - origin[2]};
    return FiniteRow(m) && FiniteRow(m + 8) && FiniteRow(position) && Length(back) > 0.5f && Length(right) > 0.5f;
}

// Where the framing camera stands relative to the box's centre: `distance`
// along its backward axis and `across`, `upwards` along its right and up
// axes, so that the box's projection is centred.
struct Placement {
    double distance, across, upwards;
};

// The framing camera's axes: right, up and backward (it looks along minus
// the last).
struct FramingAxes {
    double right[3], up[3], back[3];
};

FramingAxes AxesOfFraming() {
    FramingAxes f;
    const double back[3] = {std::sin(kFramingTurn) * std::cos(kFramingElevation),
                            -std::cos(kFramingTurn) * std::cos(kFramingElevation), std::sin(kFramingElevation)};
    // Right = forward x Z, up = right x forward, with forward = -back.
    const double rightLength = std::hypot(back[0], back[1]);
    const double right[3] = {-back[1] / rightLength, back[0] / rightLength, 0};
    const double up[3] = {back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                          back[0] * right[1] - back[1] * right[0]};
    for (int a = 0; a < 3; ++a) f.right[a] = right[a], f.up[a] = up[a], f.back[a] = back[a];
    return f;
}

double FramedTangent() { return std::tan(kFramingFieldOfView / 2) * kFramingFill; }

// The nearest placement from which every position of the bounds projects
// within the fill of the field of view, across and up, with the projection
// centred where they touch its edges: the range of sideways shifts that
// keeps each point in view narrows as the camera comes nearer, and the
// distance sought is the one at which it closes. The outermost positions
// along the framing support directions decide it for all others.
Placement FittingPlacement(const Bounds& b, const double (&right)[3], const double (&up)[3], const double (&back)[3]) {
    const double tangent = FramedTangent();
    if (b.empty) return {1 / tangent, 0, 0};
    constexpr int kPoints = kFramingEdges;
    double x[kPoints], y[kPoints], z[kPoints];
    for (int k = 0; k < kPoints; ++k) {
        double c[3];
        for (int a = 0; a < 3; ++a) c[a] = b.outermost[k][a] - 0.5 * (b.lower[a] + b.upper[a]);
        auto along = [&](const double (&axis)[3]) { return c[0] * axis[0] + c[1] * axis[1] + c[2] * axis[2]; };
        x[k] = along(right);
        y[k] = along(up);
        z[k] = along(back);
    }
    // The shifts along one axis that keep every point in view at `distance`.
    auto window = [&](const double (&v)[kPoints], double distance, double& low, double& high) {
        low = -HUGE_VAL, high = HUGE_VAL;
        for (int k = 0; k < kPoints; ++k) {
            const double reach = tangent * (distance - z[k]);
            low = std::max(low, v[k] - reach);
            high = std::min(high, v[k] + reach);
        }
        return low <= high;
    };
    // Both windows are always worked out, so that the last call leaves all
    // four bounds set even where one axis does not fit.
    double lowX, highX, lowY, highY;
    auto fits = [&](double distance) {
        const bool across = window(x, distance, lowX, highX);
        const bool down = window(y, distance, lowY, highY);
        return across && down;
    };
    double nearest = 0, farthest = 0;
    for (int k = 0; k < kPoints; ++k)
        farthest = std::max(farthest, z[k] + std::max(std::fabs(x[k]), std::fabs(y[k])) / tangent);
    if (!(farthest > 0) || !std::isfinite(farthest)) return {1, 0, 0};
    for (int k = 0; k < kPoints; ++k) nearest = std::max(nearest, z[k]);
    for (int step = 0; step < 60; ++step) {
        const double middle = 0.5 * (nearest + farthest);
        (fits(middle) ? farthest : nearest) = middle;
    }
    fits(farthest);
    // Within its window, the shift along an axis at which the projection
    // reaches as far one way as the other.
    auto centred = [&](const double (&v)[kPoints], double low, double high) {
        for (int step = 0; step < 60; ++step) {
            const double middle = 0.5 * (low + high);
            double most = -HUGE_VAL, least = HUGE_VAL;
            for (int k = 0; k < kPoints; ++k) {
                const double projected = (v[k] - middle) / (farthest - z[k]);
                most = std::max(most, projected);
                least = std::min(least, projected);
            }
            (most + least > 0 ? low : high) = middle;
        }
        return 0.5 * (low + high);
    };
    return {farthest, centred(x, lowX, highX), centred(y, lowY, highY)};
}

}  // namespace

void FramingSupport(double (&directions)[kFramingEdges][3]) {
    const FramingAxes f = AxesOfFraming();
    const double t = FramedTangent();
    for (int a = 0; a < 3; ++a) {
        directions[0][a] = -f.right[a] + t * f.back[a];
        directions[1][a] = f.right[a] + t * f.back[a];
        directions[2][a] = -f.up[a] + t * f.back[a];
        directions[3][a] = f.up[a] + t * f.back[a];
    }
}

CameraRecord FramingCamera(const Bounds& bounds) {
    const Sphere s = SphereOf(bounds);
    const FramingAxes axes = AxesOfFraming();
    const double(&right)[3] = axes.right;
    const double(&up)[3] = axes.up;
    const double(&back)[3] = axes.back;
    const Placement place = FittingPlacement(bounds, right, up, back);
    const double distance = place.distance;

    CameraRecord r{};
    for (int a = 0; a < 3; ++a) {
        r.viewMatrix[a] = right[a];
        r.viewMatrix[4 + a] = up[a];
        r.viewMatrix[8 + a] = back[a];
        r.viewMatrix[12 + a] = s.centre[a] + back[a] * distance + right[a] * place.across + up[a] * place.upwards;
    }
    r.viewMatrix[15] = 1;
    r.projection = 0;
    r.cameraIndex = -1;
    r.fieldOfView = kFramingFieldOfView;
    r.inverseScale = 1 / (2 * s.radius);
    r.clipMode = 3;
    r.aspectRatio = 1;
    r.nearDistance = std::max(distance - 2 * s.radius, 0.01 * distance);
    r.farDistance = distance + 2 * s.radius;
    r.targetDistance = distance;
    r.zoom = 1;
    r.pixelAspect = 1;
    return r;
}

View ViewOf(const CameraRecord& record, int width, int height, const Bounds& bounds, const double (&origin)[3]) {
    if (!Usable(record, origin)) {
        // A scene so far out that even its framing camera's place overflows
        // a float gets the camera of no scene.
        const CameraRecord framing = FramingCamera(bounds);
        return ViewOf(Usable(framing, origin) ? framing : FramingCamera(Bounds{}), width, height, bounds, origin);
    }
    const double* m = record.viewMatrix;
    View v;
    v.back = NormalizeOr(Row(m + 8), F3{});
    v.right = NormalizeOr(Row(m) - v.back * Dot(Row(m), v.back), F3{});
    v.up = Cross(v.back, v.right);
    v.position = {static_cast<float>(m[12] - origin[0]), static_cast<float>(m[13] - origin[1]),
                  static_cast<float>(m[14] - origin[2])};

    double fov = record.fieldOfView;
    if (!(fov > 1e-3 && fov < 3.1)) fov = kFramingFieldOfView;
    v.focal = static_cast<float>(0.5 * std::min(width, height) / std::tan(fov / 2));
    v.centreX = 0.5f * static_cast<float>(width);
    v.centreY = 0.5f * static_cast<float>(height);

    const Sphere s = SphereOf(bounds);
    const double dx = s.centre[0] - m[12], dy = s.centre[1] - m[13], dz = s.centre[2] - m[14];
    const double depth = std::sqrt(dx * dx + dy * dy + dz * dz) + s.radius;
    const double nearest = 1e-6 * depth;
    double nearDistance = record.nearDistance;
    if (!std::isfinite(nearDistance) || nearDistance <= nearest) nearDistance = std::max(1e-3 * depth, nearest);
    double farDistance = record.farDistance;
    if (!std::isfinite(farDistance) || farDistance <= nearDistance) farDistance = 1e30;
    v.nearDistance = static_cast<float>(nearDistance);
    v.farDistance = static_cast<float>(farDistance);
    return v;
}

bool operator==(const View& a, const View& b) {
    auto same = [](F3 p, F3 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    return same(a.position, b.position) && same(a.right, b.right) && same(a.up, b.up) && same(a.back, b.back) &&
           a.focal == b.focal && a.centreX == b.centreX && a.centreY == b.centreY &&
           a.nearDistance == b.nearDistance && a.farDistance == b.farDistance;
}

}  // namespace rt3d
