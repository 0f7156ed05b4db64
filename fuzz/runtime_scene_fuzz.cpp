// The runtime's scene ingestion and drawing on scenes whose records say
// whatever the runtime can check for itself: counts above what an array
// holds when there is no array, indices out of range, corner counts of
// faces without indices, non-finite values, odd materials and map names,
// lists that lead back. What the runtime cannot check, it is not lied to
// about: every array is a real allocation of at least the elements its
// count claims, so any read past one is the runtime's fault.
//
// Each input is drawn as the plug-in draws it, once whole and once in two
// bands, into targets with guard bytes around and between their rows; the
// bands must give the whole image, byte for byte. One input in four is an
// opaque scene (no material lets light through, the texture's alpha is
// full): there a pixel's alpha says only how many of its samples are
// covered, and a pixel that none covers is transparent black. Elsewhere
// translucency makes any alpha right.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/runtime/core/setup/frame_bins.h"
#include "protocol/runtime_records.h"
#include "protocol/scene_records.h"
#include "tests/platform/runtime/runtime_driver.h"

namespace {

// Small enough for thousands of inputs a second.
constexpr int kMaxRecords = 4;
constexpr int kMaxElements = 12;
constexpr int kMaxFaces = 8;
constexpr int kMaxCorners = 10;
constexpr int kMaxSide = 20;
constexpr int kGuardBytes = 64;
constexpr uint8_t kGuard = 0xA5;

constexpr char16_t kStreamName[] = u"C:\\models\\scene.obj.p3d";

void Fail(const char* what) {
    std::fprintf(stderr, "runtime fault: %s\n", what);
    std::abort();
}

double Value(FuzzedDataProvider& in, double low, double high) {
    static const double kOdd[] = {
        std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, 1e300, -1e300,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), 1e-12, 65536.0, -1.0};
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.PickValueInArray(kOdd);
    return in.ConsumeFloatingPointInRange(low, high);
}

Vec3 Point(FuzzedDataProvider& in, double extent) {
    return {Value(in, -extent, extent), Value(in, -extent, extent), Value(in, -extent, extent)};
}

Rgb Colour(FuzzedDataProvider& in) { return {Value(in, 0, 1), Value(in, 0, 1), Value(in, 0, 1)}; }

int32_t AnyInt(FuzzedDataProvider& in) {
    static const int32_t kOdd[] = {0, 1, 2, 3, -1, -2, INT_MAX, INT_MIN, INT_MAX / 2, 1 << 16};
    return in.ConsumeBool() ? in.PickValueInArray(kOdd) : in.ConsumeIntegral<int32_t>();
}

// The count a record gives for an array of `real` elements: never more
// than the array holds, but anything at all when there is no array.
int32_t Claim(FuzzedDataProvider& in, int real) {
    if (real == 0) return AnyInt(in);
    return in.ConsumeBool() ? real : in.ConsumeIntegralInRange<int32_t>(-2, real);
}

// An index into an array of `size` elements, mostly in range.
int32_t IndexInto(FuzzedDataProvider& in, int size) {
    if (size > 0 && in.ConsumeIntegralInRange<int>(0, 7) != 0) return in.ConsumeIntegralInRange<int32_t>(0, size - 1);
    static const int32_t kOut[] = {-1, INT_MAX, INT_MIN, kMaxElements, -kMaxElements};
    return in.ConsumeBool() ? size : in.PickValueInArray(kOut);
}

// Mostly a short name, now and then up to all of the field: a long one
// every time took all of most inputs, so that their meshes had nothing left.
void FillName(FuzzedDataProvider& in, char* name, std::size_t size) {
    constexpr std::size_t kShort = 16;
    const std::size_t most = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? size : std::min(size, kShort);
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, most));
    if (!bytes.empty()) std::memcpy(name, bytes.data(), bytes.size());
}

// Every array and record of one scene, each an allocation of its own so that
// the sanitizer sees a read one element past any of them.
class Arena {
public:
    // Zeroed, or null for no elements.
    template <typename T>
    T* Array(int count) {
        if (count == 0) return nullptr;
        std::shared_ptr<T[]> block(new T[count]());
        blocks_.push_back(block);
        return block.get();
    }
    template <typename T>
    T* Record() { return Array<T>(1); }

private:
    std::vector<std::shared_ptr<void>> blocks_;
};

// Links the records in order; the last leads nowhere or back to one before.
template <typename T>
T* Chain(FuzzedDataProvider& in, const std::vector<T*>& records) {
    if (records.empty()) return nullptr;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) records[i]->next = records[i + 1];
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
        records.back()->next = records[in.ConsumeIntegralInRange<std::size_t>(0, records.size() - 1)];
    return records.front();
}

// An array of up to kMaxElements elements, its address and the count claimed for it.
template <typename T, typename Make>
void Elements(FuzzedDataProvider& in, Arena& arena, int32_t& count, T*& array, Make make) {
    const int real = in.ConsumeIntegralInRange<int>(0, kMaxElements);
    array = arena.Array<T>(real);
    for (int i = 0; i < real; ++i) array[i] = make();
    count = Claim(in, real);
}

void MakeFace(FuzzedDataProvider& in, Arena& arena, Face& face, int vertices, int normals, int uvs, int materials) {
    const int corners = in.ConsumeIntegralInRange<int>(0, kMaxCorners);
    int32_t** arrays[] = {&face.vertexIndices, &face.normalIndices, &face.extraIndices, &face.uvIndices};
    const int limits[] = {vertices, normals, vertices, uvs};
    bool anyArray = false;
    for (int a = 0; a < 4; ++a) {
        const bool present = corners > 0 && in.ConsumeIntegralInRange<int>(0, a == 0 ? 7 : 2) != 0;
        *arrays[a] = present ? arena.Array<int32_t>(corners) : nullptr;
        for (int k = 0; present && k < corners; ++k) (*arrays[a])[k] = IndexInto(in, limits[a]);
        anyArray = anyArray || present;
    }
    face.cornerCount = anyArray ? Claim(in, corners) : AnyInt(in);
    face.faceKind = in.ConsumeBool() ? 87 : AnyInt(in);
    face.faceMode = in.ConsumeBool() ? 1 : AnyInt(in);
    face.materialIndex = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-1, materials) : AnyInt(in);
}

Mesh* MakeMesh(FuzzedDataProvider& in, Arena& arena, int materials) {
    Mesh& m = *arena.Record<Mesh>();
    FillName(in, m.name, sizeof m.name);
    Elements(in, arena, m.vertexCount, m.vertices, [&] { return Point(in, 3); });
    Elements(in, arena, m.uvCount, m.uvs, [&] { return Vec2{Value(in, -2, 2), Value(in, -2, 2)}; });
    Elements(in, arena, m.normalCount, m.normals, [&] { return Point(in, 1); });
    Elements(in, arena, m.vertexNormalCount, m.vertexNormals, [&] { return Point(in, 1); });
    m.noNormals = in.ConsumeBool();
    m.hasMaterial = in.ConsumeBool();
    m.hidden = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    m.meshFlags = AnyInt(in);
    m.castsShadows = AnyInt(in);
    for (double& e : m.matrix) e = Value(in, -2, 2);

    // The three line arrays share one count.
    const int lines = in.ConsumeIntegralInRange<int>(0, kMaxElements);
    m.lineColors = in.ConsumeBool() ? arena.Array<Vec3>(lines) : nullptr;
    m.lineFlags = in.ConsumeBool() ? arena.Array<Vec3>(lines) : nullptr;
    m.lineMaterials = in.ConsumeBool() ? arena.Array<int32_t>(lines) : nullptr;
    const bool anyLines = m.lineColors != nullptr || m.lineFlags != nullptr || m.lineMaterials != nullptr;
    m.lineCount = anyLines ? Claim(in, lines) : AnyInt(in);

    const int real = in.ConsumeIntegralInRange<int>(0, kMaxFaces);
    m.faces = arena.Array<Face>(real);
    const auto size = [](int32_t count, const void* array) { return array != nullptr && count > 0 ? count : 0; };
    for (int f = 0; f < real; ++f)
        MakeFace(in, arena, m.faces[f], size(m.vertexCount, m.vertices), size(m.normalCount, m.normals),
                 size(m.uvCount, m.uvs), materials);
    m.faceCount = Claim(in, real);
    return &m;
}

Material* MakeMaterial(FuzzedDataProvider& in, Arena& arena, bool opaque) {
    Material& m = *arena.Record<Material>();
    FillName(in, m.name, sizeof m.name);
    m.ambient = Colour(in);
    m.diffuse = Colour(in);
    m.specular = Colour(in);
    m.emissive = Colour(in);
    m.shininess = Value(in, 0, 1);
    m.shininess2 = Value(in, -0.5, 1.2);
    m.transparency = opaque ? 0 : Value(in, 0, 1);
    m.reflection = Value(in, 0, 1);
    m.selfIllum = AnyInt(in);
    m.shading = AnyInt(in);
    m.twoSided = in.ConsumeBool();
    m.wireframe = in.ConsumeBool();
    m.wireSize = Value(in, 0, 4);
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        // The diffuse map is the one drawn most; an opacity map makes any
        // scene translucent, a map of full alpha by its brightness.
        if (opaque && slot == kMapOpacity) continue;
        if (in.ConsumeIntegralInRange<int>(0, slot == kMapDiffuse ? 1 : 3) != 0) continue;
        TextureMap& map = m.maps[slot];
        static const char* const kNames[] = {"map.tga", "C:\\maps\\map.tga", "/maps/map.tga", "sub\\..\\map.tga",
                                             "\xC3\xA9t\xC3\xA9.tga", "\xFF\xFE.tga", "\xF0\x9F\x98\x80"};
        if (in.ConsumeBool())
            std::strcpy(map.fileName, in.PickValueInArray(kNames));
        else
            FillName(in, map.fileName, sizeof map.fileName);  // up to all of it, without an end
        map.strength = Value(in, 0, 1);
        map.uScale = Value(in, -4, 4);
        map.vScale = Value(in, -4, 4);
        map.uOffset = Value(in, -4, 4);
        map.vOffset = Value(in, -4, 4);
        map.angle = Value(in, -360, 360);
        map.mapFlags = AnyInt(in);
        map.mapStyle = in.ConsumeIntegral<uint8_t>();
    }
    return &m;
}

Light* MakeLight(FuzzedDataProvider& in, Arena& arena) {
    Light& l = *arena.Record<Light>();
    FillName(in, l.name, sizeof l.name);
    l.lightType = AnyInt(in);
    l.position = Point(in, 10);
    l.target = Point(in, 10);
    l.color = Colour(in);
    l.hotspot = Value(in, 0, 90);
    l.falloff = Value(in, 0, 90);
    l.attenuate = in.ConsumeBool();
    for (double& a : l.attenuation) a = Value(in, 0, 1);
    l.multiplier = Value(in, -1, 4);
    return &l;
}

template <typename T, typename Make>
T* List(FuzzedDataProvider& in, std::size_t count, Make make) {
    std::vector<T*> records(count);
    for (T*& r : records) r = make();
    return Chain(in, records);
}

// The texture every map name opens to, when the input gives one: a small
// uncompressed 32-bit TGA of the input's pixels.
struct Maps {
    std::vector<uint8_t> tga;
};

std::vector<uint8_t> SmallTga(FuzzedDataProvider& in, bool opaque) {
    const int width = in.ConsumeIntegralInRange<int>(1, 4), height = in.ConsumeIntegralInRange<int>(1, 4);
    std::vector<uint8_t> tga(18);
    tga[2] = 2;
    tga[12] = static_cast<uint8_t>(width);
    tga[14] = static_cast<uint8_t>(height);
    tga[16] = 32;
    tga[17] = 8;
    for (int i = 0; i < width * height * 4; ++i)
        tga.push_back(opaque && i % 4 == 3 ? 255 : in.ConsumeIntegral<uint8_t>());
    return tga;
}

V4CRuntimeStream* HOSTCALL OpenMap(const char16_t*, void* context) {
    const Maps& maps = *static_cast<const Maps*>(context);
    return maps.tga.empty() ? nullptr : new runtime_driver::BlockStream(maps.tga);
}

void HOSTCALL IgnoreMessage(const char16_t*, void*) {}

// The camera at `distance` from the origin, turned about the scene's Z axis
// and looking at it, or the runtime's own framing camera.
void AimCamera(FuzzedDataProvider& in, RuntimeInstance& runtime) {
    if (in.ConsumeBool()) return;
    CameraRecord c{};
    runtime.GetProperty(kPropertyCamera, &c, 0);
    const double turn = in.ConsumeFloatingPointInRange(-3.2, 3.2), distance = Value(in, 0.5, 20);
    const double cs = std::cos(turn), sn = std::sin(turn);
    const double rows[16] = {cs, sn, 0, 0, 0, 0, 1, 0, sn, -cs, 0, 0, distance * sn, -distance * cs, 0, 1};
    std::memcpy(c.viewMatrix, rows, sizeof rows);
    c.projection = in.ConsumeIntegralInRange<int>(0, 7) == 0;
    c.fieldOfView = Value(in, 0.05, 3);
    c.nearDistance = Value(in, 0.01, 2);
    c.farDistance = Value(in, 2, 1000);
    c.zoom = in.ConsumeBool() ? c.zoom : Value(in, 0.1, 4);
    runtime.SetProperty(kPropertyCamera, &c);
}

// An image of width x height in a block with guard bytes before, after and
// at the end of every row; the rows run downwards or, with a negative
// stride, upwards.
class Target {
public:
    Target(int width, int height, int padding, bool upwards)
        : width_(width), height_(height), rowBytes_(width * 4 + padding),
          block_(kGuardBytes * 2 + static_cast<std::size_t>(rowBytes_) * height, kGuard) {
        first_ = block_.data() + kGuardBytes + (upwards ? static_cast<std::ptrdiff_t>(height - 1) * rowBytes_ : 0);
        stride_ = upwards ? -rowBytes_ : rowBytes_;
    }
    uint8_t* Row(int y) { return first_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    int32_t stride() const { return stride_; }

    // The picture, top row first, after checking the guards.
    std::vector<uint8_t> Picture() {
        for (int i = 0; i < kGuardBytes; ++i)
            if (block_[i] != kGuard || block_[block_.size() - 1 - i] != kGuard) Fail("guard bytes around the target");
        std::vector<uint8_t> picture;
        for (int y = 0; y < height_; ++y) {
            const uint8_t* row = Row(y);
            for (int b = width_ * 4; b < rowBytes_; ++b)
                if (row[b] != kGuard) Fail("guard bytes after a row");
            picture.insert(picture.end(), row, row + width_ * 4);
        }
        return picture;
    }

private:
    int width_, height_, rowBytes_;
    std::vector<uint8_t> block_;
    uint8_t* first_;
    int32_t stride_;
};

// The alpha of each count of covered samples, 0 to all of them.
bool IsCoverage(uint8_t alpha) {
    for (int covered = 0; covered <= rt3d::kSamples; ++covered)
        if (alpha == std::lround(covered * 255.0 / rt3d::kSamples)) return true;
    return false;
}

// Blue, green, red and alpha of an opaque scene's pixels.
void CheckOpaque(const std::vector<uint8_t>& picture) {
    for (std::size_t at = 0; at < picture.size(); at += 4) {
        const uint8_t alpha = picture[at + 3];
        if (!IsCoverage(alpha)) Fail("an opaque scene's alpha is no count of covered samples");
        if (alpha == 0 && (picture[at] != 0 || picture[at + 1] != 0 || picture[at + 2] != 0))
            Fail("an uncovered pixel has a colour");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int threads = in.ConsumeBool() ? 0 : 2;
    const int width = in.ConsumeIntegralInRange<int>(1, kMaxSide), height = in.ConsumeIntegralInRange<int>(2, kMaxSide);
    const int split = in.ConsumeIntegralInRange<int>(1, height - 1);
    const int padding = in.ConsumeIntegralInRange<int>(0, 9);
    const bool upwards = in.ConsumeBool(), unlit = in.ConsumeBool();
    const bool opaque = in.ConsumeIntegralInRange<int>(0, 3) == 0;

    Arena arena;
    Scene& scene = *arena.Record<Scene>();
    scene.globalAmbient = Colour(in);
    scene.globalUnit = Value(in, 0, 10);
    // The meshes take their bytes first, so that most inputs draw something.
    const auto count = [&] { return in.ConsumeIntegralInRange<std::size_t>(0, kMaxRecords); };
    const std::size_t materials = count();
    scene.meshes = List<Mesh>(in, count(), [&] { return MakeMesh(in, arena, static_cast<int>(materials)); });
    scene.materials = List<Material>(in, materials, [&] { return MakeMaterial(in, arena, opaque); });
    scene.lights = List<Light>(in, count(), [&] { return MakeLight(in, arena); });
    Maps maps;
    if (in.ConsumeIntegralInRange<int>(0, 3) != 0) maps.tga = SmallTga(in, opaque);

    runtime_driver::OwnedInstance runtime = runtime_driver::NewInstance(threads);
    if (runtime == nullptr) Fail("no instance");
    if (!runtime_driver::LoadScene(*runtime, &scene, kStreamName, width, height)) Fail("a scene was refused");
    runtime->SetFileOpener(OpenMap, &maps);
    runtime->SetMessageHandler(IgnoreMessage, nullptr);
    if (unlit) {
        const int32_t mode = 0;
        runtime->SetProperty(kPropertyLightingMode, &mode);
    }
    AimCamera(in, *runtime);

    Target whole(width, height, padding, upwards), banded(width, height, padding, upwards);
    runtime_driver::DrawBand(*runtime, width, height, 0, height, whole.Row(0), whole.stride());
    runtime_driver::DrawBand(*runtime, width, height, 0, split, banded.Row(0), banded.stride());
    runtime_driver::DrawBand(*runtime, width, height, split, height - split, banded.Row(split), banded.stride());
    const std::vector<uint8_t> picture = whole.Picture();
    if (picture != banded.Picture()) Fail("two bands differ from the whole image");
    if (opaque) CheckOpaque(picture);
    return 0;
}
