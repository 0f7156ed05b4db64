#include "platform/runtime/core/shade/point_shading.h"

#include <limits>

#include "platform/runtime/core/math/lane_math.h"
#include "platform/runtime/core/shade/lighting.h"
#include "platform/runtime/core/shade/view_ray.h"

namespace rt3d {
namespace {

// How far, squared and in radians, the direction of `n` turns when n
// changes by `change`: the part of the change across n, over n's length.
Lanes TurnSquared(const F3x4& n, const F3x4& change) {
    const Lanes length = Dot4(n, n);
    const Lanes along = Dot4(n, change);
    const Lanes across = Dot4(change, change) - along * along / length;
    return Only(length > 1e-30f, Max(across / length, Splat(0)));
}

}  // namespace

void ShadeFour(const TileInputs& in, const TriangleShading* const (&t)[4], const float (&px)[4], const float (&py)[4],
               Lanes (&out)[4]) {
    const View& view = in.lighting.view;
    const LaneFields<TriangleShading> lanes(t);
    const Lanes x = Load(px);
    const Lanes y = Load(py);
    const Lanes rx = x - lanes.Scalar([](const TriangleShading& s) { return s.x0; });
    const Lanes ry = y - lanes.Scalar([](const TriangleShading& s) { return s.y0; });
    struct PlaneLanes {
        Lanes perX, perY, value;
    };
    auto plane = [&](auto of) {
        const Lanes perX = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perX; });
        const Lanes perY = lanes.Scalar([&of](const TriangleShading& s) { return of(s).perY; });
        const Lanes constant = lanes.Scalar([&of](const TriangleShading& s) { return of(s).constant; });
        return PlaneLanes{perX, perY, perX * rx + perY * ry + constant};
    };
    const PlaneLanes weight = plane([](const TriangleShading& s) -> const Plane& { return s.weight; });
    const Lanes sum = weight.value;
    const IntLanes valid = (sum != 0.0f) & (sum - sum == 0.0f);
    const Lanes inverse = Only(valid, 1.0f / sum);

    // Filled field by field: zeroing the whole record first costs more than
    // the rest of the set-up. What a frame or material does not use (the
    // point without point lights, the map fields without maps) is zero.
    const Lanes none = Splat(0);
    SurfacePoints p;
    p.point = p.tangent = p.bitangent = F3x4{none, none, none};
    p.at = MapPoints{none, none, none, none, none, none};
    const F3x4 ray = RayThrough(view, x, y);
    p.toViewer = -ray * InverseSqrt4(Dot4(ray, ray));

    // The weighted normal needs no division by the weights' sum: it is
    // made unit length, and turned towards the viewer, either way.
    const PlaneLanes normal[3] = {plane([](const TriangleShading& s) -> const Plane& { return s.normal[0]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[1]; }),
                                  plane([](const TriangleShading& s) -> const Plane& { return s.normal[2]; })};
    F3x4 n = {normal[0].value, normal[1].value, normal[2].value};
    p.normalSpread = Only(valid, TurnSquared(n, {normal[0].perX, normal[1].perX, normal[2].perX}) +
                                     TurnSquared(n, {normal[0].perY, normal[1].perY, normal[2].perY}));
    n = NormalizeFastOr4(Select(valid, n, lanes.Vector([](const TriangleShading& s) { return s.meanNormal; })),
                         Broadcast(view.back));
    p.normal = Select(Dot4(n, p.toViewer) < 0.0f, -n, n);
    if (!in.lighting.points.empty()) {
        // Along the ray by the distance along the view (the weights' sum
        // over the area is 1/w).
        const Lanes area = lanes.Scalar([](const TriangleShading& s) { return s.area; });
        const Lanes distance = area * inverse;
        p.point = Broadcast(view.position) +
                  ray * Only((distance > 0.0f) & (distance < std::numeric_limits<float>::infinity()), distance);
    }
    if (t[0]->mapped) {
        p.tangent = lanes.Vector([](const TriangleShading& s) { return s.tangent; });
        p.bitangent = lanes.Vector([](const TriangleShading& s) { return s.bitangent; });
        // A value is its plane over the weights' sum; its derivatives
        // follow from the quotient rule.
        auto value = [&](const PlaneLanes& q, Lanes mean, Lanes& at, Lanes& perX, Lanes& perY) {
            at = Select(valid, q.value * inverse, mean);
            perX = (q.perX - at * weight.perX) * inverse;
            perY = (q.perY - at * weight.perY) * inverse;
        };
        value(plane([](const TriangleShading& s) -> const Plane& { return s.u; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanU; }), p.at.u, p.at.uAcross, p.at.uDown);
        value(plane([](const TriangleShading& s) -> const Plane& { return s.v; }),
              lanes.Scalar([](const TriangleShading& s) { return s.meanV; }), p.at.v, p.at.vAcross, p.at.vDown);
    }
    const PreparedMaterial* const materials[4] = {t[0]->material, t[1]->material, t[2]->material, t[3]->material};
    const ShadedPoints shaded = ShadePoints(in.lighting, materials, in.textures, p);
    out[0] = shaded.colour.x;
    out[1] = shaded.colour.y;
    out[2] = shaded.colour.z;
    out[3] = shaded.alpha;
    Transpose(out[0], out[1], out[2], out[3]);
}

}  // namespace rt3d
