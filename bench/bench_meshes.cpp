/*
 * Computes a closed tube around a torus knot as float arrays and derives the rest of the
 * benchmark's input from it. ChooseGrid settles the grid's size for both MakeBenchMesh and
 * BenchMeshTriangles, so the predicted and the built triangle counts agree. FramingCamera measures
 * the finished mesh to place the camera, and CameraAxes turns such a camera into view axes.
 * MakeBenchScene copies the same arrays into a scene, and BenchMapFile encodes the texels of
 * BenchMapTexels, so both forms carry the same geometry and picture. No state is kept between
 * calls.
 */
#include "bench/bench_meshes.h"

#include <algorithm>
#include <cmath>

#include "reader/scene_building.h"
#include "scene/alloc_block.h"
#include "scene/scene_lists.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A (2, 3) torus knot, the trefoil, on a torus of radii 2 and 1, wound in
// the XZ plane so that its lobes face a camera in front (-Y).
constexpr int kTurns = 2;
constexpr int kLoops = 3;
constexpr double kTorusRadius = 2.0;
// At each angle around the torus two strands pass opposite each other with their centres 2 apart,
// so a tube radius of 1 or more would make them run into each other.
constexpr double kTubeRadius = 0.6;
// The knot is about nine times as long as the tube is round: rings and ring
// corners in that proportion keep the triangles close to equilateral.
constexpr double kLengthToGirth = 9.0;

struct Point {
    double x, y, z;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point operator*(double s, Point a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The argument must not be the zero vector, since its length is divided by.
Point Unit(Point a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

// The knot's centre line and its derivative at parameter t in [0, 2 pi).
void KnotAt(double t, Point& at, Point& along) {
    // The distance from the Y axis swings between 1 and 3 and so stays above zero. At t = 0 the
    // point is (3, 0, 0) and the derivative (0, 3, 6).
    const double radius = kTorusRadius + std::cos(kLoops * t);
    const double radiusChange = -kLoops * std::sin(kLoops * t);
    const double c = std::cos(kTurns * t), s = std::sin(kTurns * t);
    at = {radius * c, std::sin(kLoops * t), radius * s};
    along = {radiusChange * c - radius * kTurns * s, kLoops * std::cos(kLoops * t), radiusChange * s + radius * kTurns * c};
}

// Rings and ring corners whose product is half the triangle count, as close
// to the tube's proportions as a divisor allows.
void ChooseGrid(int64_t triangles, int32_t& rings, int32_t& ringCorners) {
    // The smallest grid is 3 corners by 4 rings, 12 cells, so any count below 24, zero and
    // negative ones included, ends up as 24 triangles.
    const int64_t cells = std::max<int64_t>(triangles / 2, 12);
    // With nine times as many rings as corners, cells = 9 * corners * corners, hence the square
    // root. 100,000 triangles are 50,000 cells and ideally 75 corners.
    const int64_t ideal = std::max<int64_t>(3, std::llround(std::sqrt(cells / kLengthToGirth)));
    if (triangles % 2 == 0) {
        // Tries corner counts outwards from the ideal, up to 40 % away and the larger first, until
        // one divides the cells exactly. From 75 the first divisor of 50,000 is 80, five steps
        // away, which gives 625 rings.
        for (int64_t step = 0; step <= ideal * 4 / 10; ++step) {
            for (const int64_t corners : {ideal + step, ideal - step}) {
                if (corners >= 3 && cells % corners == 0 && cells / corners >= 4) {
                    ringCorners = static_cast<int32_t>(corners);
                    rings = static_cast<int32_t>(cells / corners);
                    return;
                }
            }
        }
    }
    // Reached by odd counts and by those without a divisor in range: the corners stay ideal and
    // the rings are rounded, so the triangle count is only near the one asked for.
    ringCorners = static_cast<int32_t>(ideal);
    rings = static_cast<int32_t>(std::max<int64_t>(4, std::llround(static_cast<double>(cells) / ideal)));
}

Point CornerOf(const std::vector<float>& values, uint32_t index) {
    return {values[3 * index], values[3 * index + 1], values[3 * index + 2]};
}

// Each call makes a new block, or answers null when none could be allocated. The indices must fit
// a signed 32-bit integer.
int32_t* CornerIndices(const uint32_t* corners) {
    auto* indices = static_cast<int32_t*>(AllocBlock(3 * sizeof(int32_t)));
    if (indices != nullptr) std::copy(corners, corners + 3, indices);
    return indices;
}

Vec3 Widened(const std::vector<float>& values, int64_t i) {
    return {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
}

}  // namespace

BenchMesh MakeBenchMesh(int64_t triangles) {
    BenchMesh mesh{};
    ChooseGrid(triangles, mesh.rings, mesh.ringCorners);
    const int64_t vertices = int64_t{mesh.rings} * mesh.ringCorners;
    mesh.positions.reserve(3 * vertices);
    mesh.normals.reserve(3 * vertices);
    mesh.uvs.reserve(2 * vertices);
    for (int32_t ring = 0; ring < mesh.rings; ++ring) {
        Point centre, along;
        KnotAt(2.0 * kPi * ring / mesh.rings, centre, along);
        // A frame that depends on the parameter alone, so the last ring meets
        // the first: the centre line never runs towards the origin.
        const Point tangent = Unit(along);
        // Perpendicular to the plane of the tangent and the direction from the origin; it exists
        // only while those two are not parallel.
        const Point binormal = Unit(Cross(tangent, centre));
        // Already of unit length, since both factors are unit and perpendicular. It is the part of
        // the centre's direction square to the tangent, so it points away from the origin.
        const Point normal = Cross(binormal, tangent);
        for (int32_t corner = 0; corner < mesh.ringCorners; ++corner) {
            const double angle = 2.0 * kPi * corner / mesh.ringCorners;
            // A unit vector like the two it is mixed from, so it serves unchanged as the vertex
            // normal and, scaled by the tube radius, as the offset from the centre line.
            const Point out = std::cos(angle) * normal + std::sin(angle) * binormal;
            const Point at = centre + kTubeRadius * out;
            mesh.positions.insert(mesh.positions.end(), {float(at.x), float(at.y), float(at.z)});
            mesh.normals.insert(mesh.normals.end(), {float(out.x), float(out.y), float(out.z)});
            mesh.uvs.insert(mesh.uvs.end(), {float(kBenchMapRepeats * double(ring) / mesh.rings),
                                             float(double(corner) / mesh.ringCorners)});
        }
    }
    mesh.indices.reserve(6 * vertices);
    // The remainders join the last ring to the first and the last corner to the first without
    // duplicate vertices: with 4 rings of 3 corners, index(4, 3) is vertex 0.
    const auto index = [&mesh](int32_t ring, int32_t corner) {
        return static_cast<uint32_t>((ring % mesh.rings) * mesh.ringCorners + corner % mesh.ringCorners);
    };
    for (int32_t ring = 0; ring < mesh.rings; ++ring) {
        for (int32_t corner = 0; corner < mesh.ringCorners; ++corner) {
            const uint32_t a = index(ring, corner), b = index(ring, corner + 1);
            const uint32_t c = index(ring + 1, corner), d = index(ring + 1, corner + 1);
            // The two triangles of a cell share the edge from b to c. Corners advance from the
            // normal to the binormal and rings along the tangent, so this order is
            // counter-clockwise from outside; swapping two indices would turn a triangle inwards.
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    }
    return mesh;
}

int64_t BenchMeshTriangles(int64_t triangles) {
    int32_t rings = 0, ringCorners = 0;
    ChooseGrid(triangles, rings, ringCorners);
    // Each cell is two triangles; widening the first factor keeps the whole product in 64 bits.
    return 2 * int64_t{rings} * ringCorners;
}

BenchCameraAxes CameraAxes(const BenchCamera& c) {
    const Vec3 towards{c.position.x - c.target.x, c.position.y - c.target.y, c.position.z - c.target.z};
    const auto unit = [](Vec3 v) {
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vec3{v.x / length, v.y / length, v.z / length};
    };
    const auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // The position must differ from the target, and up must not be parallel to the view direction,
    // or a zero length is divided by.
    const Vec3 back = unit(towards);
    const Vec3 right = unit(cross(c.up, back));
    // The cross product of two perpendicular unit vectors needs no scaling. This up is square to
    // the view, so it can differ from the camera's own.
    return {right, cross(back, right), back};
}

BenchCamera FramingCamera(const BenchMesh& mesh) {
    // The mesh needs at least one vertex, since the box starts from vertex 0.
    Point low = CornerOf(mesh.positions, 0), high = low;
    for (int64_t i = 0; i < mesh.VertexCount(); ++i) {
        const Point p = CornerOf(mesh.positions, static_cast<uint32_t>(i));
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Point centre = 0.5 * (low + high);
    // Measured to the farthest vertex, not to the box's corners, which lie at least as far out and
    // would push the camera back.
    double radius = 0.0;
    for (int64_t i = 0; i < mesh.VertexCount(); ++i) {
        const Point offset = CornerOf(mesh.positions, static_cast<uint32_t>(i)) - centre;
        radius = std::max(radius, std::sqrt(Dot(offset, offset)));
    }
    // Half of this angle, 20 degrees, puts the eye about 2.92 radii from the centre, because an
    // edge of the view touches the sphere at a right angle to its radius. Near and far then lie at
    // about 1.91 and 3.93 radii.
    const double fieldOfView = 40.0 * kPi / 180.0;
    // The bounding sphere just fits the view's height; the knot is flatter
    // than its sphere, so that leaves a margin around it.
    const double distance = radius / std::sin(0.5 * fieldOfView);
    const Point eye = centre + distance * Unit({0.45, -1.0, 0.35});
    return {
        {eye.x, eye.y, eye.z},
        {centre.x, centre.y, centre.z},
        {0.0, 0.0, 1.0},
        fieldOfView,
        distance - 1.01 * radius,
        distance + 1.01 * radius,
    };
}

std::vector<uint8_t> BenchMapTexels() {
    constexpr int kChecks = 8;
    constexpr uint8_t kColours[4][3] = {{230, 90, 40}, {250, 220, 120}, {60, 140, 200}, {240, 240, 230}};
    std::vector<uint8_t> texels;
    texels.reserve(std::size_t{kBenchMapSide} * kBenchMapSide * 4);
    for (int y = 0; y < kBenchMapSide; ++y)
        for (int x = 0; x < kBenchMapSide; ++x) {
            // 512 texels in 8 checks make each check 64 texels wide: x = 100 falls in column 1.
            const int cx = x * kChecks / kBenchMapSide, cy = y * kChecks / kBenchMapSide;
            // Moving on by two colours per row keeps neighbours different both ways: column 1 has
            // colour 1 in row 0 and colour 3 in row 1.
            const uint8_t* c = kColours[(cx + 2 * cy) % 4];
            // Diagonal lines two texels wide, one every 16 texels, at a third of the check's
            // brightness.
            const bool stripe = (x + y) % 16 < 2;
            for (int k = 0; k < 3; ++k) texels.push_back(stripe ? uint8_t(c[k] / 3) : c[k]);
            texels.push_back(255);
        }
    return texels;
}

std::vector<uint8_t> BenchMapFile() {
    const std::vector<uint8_t> texels = BenchMapTexels();
    // The headers take 54 bytes. BMP rows must fill a multiple of 4 bytes, which 512 * 3 = 1536
    // does without padding; a side that is not a multiple of 4 would need some.
    const uint32_t rowBytes = kBenchMapSide * 3, size = 54 + rowBytes * kBenchMapSide;
    std::vector<uint8_t> file(size, 0);
    // Writes the low byte first, the order of numbers in a BMP file.
    const auto put = [&file](std::size_t at, uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) file[at + k] = uint8_t(value >> (8 * k));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kBenchMapSide, 4);
    // A positive height declares that the rows run from the bottom up, which the loop below keeps
    // to.
    put(22, kBenchMapSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // Rows from the bottom, blue, green, red.
    for (int y = 0; y < kBenchMapSide; ++y)
        for (int x = 0; x < kBenchMapSide; ++x) {
            const uint8_t* t = &texels[(std::size_t(kBenchMapSide - 1 - y) * kBenchMapSide + x) * 4];
            uint8_t* out = &file[54 + std::size_t(y) * rowBytes + std::size_t(x) * 3];
            out[0] = t[2];
            out[1] = t[1];
            out[2] = t[0];
        }
    return file;
}

Scene* MakeBenchScene(const BenchMesh& mesh, BenchLook look) {
    auto* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    if (scene == nullptr) return nullptr;
    InitScene(scene);
    Material* material = FindOrAddMaterial(*scene, "bench");
    const int32_t vertices = static_cast<int32_t>(mesh.VertexCount());
    const int32_t triangles = static_cast<int32_t>(mesh.TriangleCount());
    Mesh* knot = material != nullptr ? NewMesh("knot", vertices, triangles, vertices, vertices, 0, 0) : nullptr;
    if (knot == nullptr) {
        FreeScene(scene);
        return nullptr;
    }
    // Linked in before its faces are filled, so that FreeScene on a later failure releases the
    // knot too.
    AppendToList(&scene->meshes, knot);
    material->ambient = kBenchMaterial.ambient;
    material->diffuse = kBenchMaterial.diffuse;
    material->specular = kBenchMaterial.specular;
    // Materials keep ln(exponent) / 10, as MTL files give it.
    material->shininess2 = std::log(kBenchMaterial.exponent) / 10.0;
    if (look == BenchLook::mappedTranslucent) {
        material->transparency = 1 - kBenchOpacity;
        // sizeof counts the terminating zero, so the copied name is terminated.
        std::copy(kBenchMapName, kBenchMapName + sizeof kBenchMapName, material->maps[kMapDiffuse].fileName);
    }
    knot->hasMaterial = 1;
    for (int32_t i = 0; i < vertices; ++i) {
        knot->vertices[i] = Widened(mesh.positions, i);
        knot->normals[i] = Widened(mesh.normals, i);
        knot->uvs[i] = {mesh.uvs[2 * i], mesh.uvs[2 * i + 1]};
    }
    for (int32_t i = 0; i < triangles; ++i) {
        const uint32_t* corners = &mesh.indices[3 * static_cast<std::size_t>(i)];
        // Faces hold no arrays until they are filled, so a scene released
        // half-way frees exactly what was allocated.
        Face& face = knot->faces[i];
        // The same three indices are copied three times because a face owns each of its lists; a
        // shared block would be released more than once.
        face = {3, CornerIndices(corners), 87, 1, 0, CornerIndices(corners), nullptr, CornerIndices(corners), 0};
        if (face.vertexIndices == nullptr || face.normalIndices == nullptr || face.uvIndices == nullptr) {
            FreeScene(scene);
            return nullptr;
        }
    }
    return scene;
}
