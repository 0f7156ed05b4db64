// The benchmark camera's view as the tests work it out on their own: where
// a point lands in the view, for checks of framing and of drawn pictures.
#pragma once

#include <cmath>

#include "bench/bench_meshes.h"

struct ViewPoint {
    double x, y;   // -1 to 1 across the view's width and height, y up
    double depth;  // along the line of sight
};

inline ViewPoint InView(const BenchCamera& camera, double aspect, double px, double py, double pz) {
    const auto unit = [](double& x, double& y, double& z) {
        const double length = std::sqrt(x * x + y * y + z * z);
        x /= length, y /= length, z /= length;
    };
    double fx = camera.target.x - camera.position.x, fy = camera.target.y - camera.position.y,
           fz = camera.target.z - camera.position.z;
    unit(fx, fy, fz);
    double rx = fy * camera.up.z - fz * camera.up.y, ry = fz * camera.up.x - fx * camera.up.z,
           rz = fx * camera.up.y - fy * camera.up.x;
    unit(rx, ry, rz);
    const double ux = ry * fz - rz * fy, uy = rz * fx - rx * fz, uz = rx * fy - ry * fx;
    const double ox = px - camera.position.x, oy = py - camera.position.y, oz = pz - camera.position.z;
    const double depth = ox * fx + oy * fy + oz * fz;
    const double slope = std::tan(0.5 * camera.verticalFieldOfView);
    return {(ox * rx + oy * ry + oz * rz) / (depth * slope * aspect), (ox * ux + oy * uy + oz * uz) / (depth * slope),
            depth};
}
