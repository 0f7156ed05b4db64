// The instance called the way the plug-in calls it: by position in its
// operation table, from outside, so that an operation sitting one place off
// shows. Also what each operation and property answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "protocol/runtime_records.h"
#include "tests/platform/runtime/runtime_session.h"
#include "tests/platform/runtime/scene_builder.h"

namespace runtime_test {
namespace {

// Member functions of 32-bit Windows code take the object in ECX. The
// compiler warns that a plain function pointer is no method; that is the
// point here.
#if defined(_WIN32) && defined(__i386__)
#define MEMBER_CALL __attribute__((thiscall))
#pragma GCC diagnostic ignored "-Wattributes"
#else
#define MEMBER_CALL
#endif

// Calls the operation at `position` of the instance's table.
template <typename Result, typename... Args>
Result CallAt(RuntimeInstance* instance, int position, Args... args) {
    using Operation = Result(MEMBER_CALL*)(RuntimeInstance*, Args...);
    // The object's first pointer-sized word is read as the address of its table, so the table
    // pointer must sit at offset zero of RuntimeInstance. Position counts whole pointers from the
    // start of that table.
    void* const* table = *reinterpret_cast<void* const* const*>(instance);
    // The signature is built from the arguments as passed, so nothing converts them to a declared
    // parameter type. Each call below therefore spells its widths out, such as int32_t{0} or
    // double{kSide}; a plain int where a double belongs would compile and hand over the wrong
    // bytes.
    return reinterpret_cast<Operation>(table[position])(instance, args...);
}

// Builds a closed box from (0,0,0) to (2,4,2) under one mapped material and returns the same
// builder. The ninth position, (50,50,50), belongs to no face, so bounds taken over all positions
// would reach 50 instead of 2, 4 and 2.
SceneBuilder& CubeWithMap(SceneBuilder& b) {
    b.AddMaterial({1, 1, 1}, true, "cube.png");
    Mesh& m = b.AddMesh({{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 4, 0}, {2, 4, 0}, {2, 4, 2}, {0, 4, 2},
                         {50, 50, 50}});
    // Corners run counter-clockwise seen from outside. For the first side, the edges from 0 to 1
    // (+X) and from 0 to 3 (+Z) give a normal along -Y, away from the box.
    const int32_t sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& f : sides) b.AddFace(m, {{f[0]}, {f[1]}, {f[2]}, {f[3]}}, 0);
    return b;
}

// Records the requested name in the vector passed as context, then returns no stream, so the file
// counts as not opened. The render below is expected to answer that with exactly one message.
V4CRuntimeStream* HOSTCALL CountingOpener(const char16_t* name, void* context) {
    static_cast<std::vector<std::u16string>*>(context)->emplace_back(name);
    return nullptr;
}

void HOSTCALL CountingMessages(const char16_t* text, void* context) {
    static_cast<std::vector<std::u16string>*>(context)->emplace_back(text);
}

// One instance goes through every step, and later steps rest on earlier ones: the committed
// device, the scene read and the handlers installed all carry over to the final render. Moving a
// call can change what the checks after it see.
TEST(OperationTable, EveryNamedPositionDoesItsOwnWork) {
    OwnedInstance owned = NewInstance(2);
    ASSERT_NE(owned, nullptr);
    RuntimeInstance* r = owned.get();

    EXPECT_NE(CallAt<uint8_t>(r, kRuntimeInitialise, int32_t{0}), 0);

    // Stops the test on a mismatch, because index 1 is asked for just below.
    ASSERT_EQ(CallAt<uint32_t>(r, kRuntimeGetDeviceCount), 2u);
    DeviceRecord device{}, software{};
    CallAt<void>(r, kRuntimeGetDefaultDevice, &device);
    EXPECT_EQ(device.deviceKind, 0);
    CallAt<void>(r, kRuntimeGetDeviceInfo, uint32_t{1}, &software);
    EXPECT_STREQ(software.deviceName, "Software");
    CallAt<void>(r, kRuntimeSelectDevice, software.deviceId);
    CallAt<void>(r, kRuntimeGetCurrentDevice, &device);
    EXPECT_EQ(device.deviceKind, 0) << "a selection counts once committed";
    CallAt<void>(r, kRuntimeCommitDevice);
    CallAt<void>(r, kRuntimeGetCurrentDevice, &device);
    EXPECT_STREQ(device.deviceName, "Software");
    EXPECT_NE(device.deviceKind, 0);

    constexpr int kSide = 32;
    // The four integers, two doubles and four integers must keep these exact types and this order.
    // The last four choose a 10 x 10 part at the top left of the 32 x 32 image; it is widened
    // before rendering.
    EXPECT_NE(CallAt<uint8_t>(r, kRuntimeSetViewport, static_cast<void*>(nullptr), int32_t{0}, int32_t{0}, int32_t{kSide},
                              int32_t{kSide}, double{kSide}, double{kSide}, int32_t{0}, int32_t{0}, int32_t{10},
                              int32_t{10}),
              0);

    SceneBuilder b;
    CubeWithMap(b);
    BlockStream* stream = SceneStream(&b.scene(), kSceneStreamName);
    EXPECT_NE(CallAt<uint8_t>(r, kRuntimeReadScene, static_cast<V4CRuntimeStream*>(stream), int32_t{0}, int32_t{0}), 0);
    // The stream goes as soon as the read returns, while the bounds, camera and picture are still
    // asked for afterwards, so none of them may depend on it.
    stream->Destroy(1);

    double bounds[6] = {};
    CallAt<void>(r, kRuntimeGetProperty, int32_t{kPropertySceneBounds}, static_cast<void*>(bounds), int32_t{0});
    // The box's faces; the position that no face names is not drawn.
    const double expected[6] = {0, 0, 0, 2, 4, 2};
    // Exact comparison holds because the corners are small whole numbers, which a double stores
    // without rounding. The order is the three minima, then the three maxima.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(bounds[k], expected[k]) << k;

    const double stops = 1.5;
    CallAt<void>(r, kRuntimeSetProperty, int32_t{kPropertyRenderParameter}, static_cast<const void*>(&stops));
    double back = 0;
    CallAt<void>(r, kRuntimeGetProperty, int32_t{kPropertyRenderParameter}, static_cast<void*>(&back), int32_t{0});
    EXPECT_EQ(back, stops);

    CameraRecord framing{}, moved{}, after{};
    CallAt<void>(r, kRuntimeGetProperty, int32_t{kPropertyCamera}, static_cast<void*>(&framing), int32_t{0});
    moved = framing;
    // Element 12 is the x of the camera's position. Moving it by 3 gives the set-up call below
    // something to undo; without a move, the comparison with the first framing would pass even if
    // that call did nothing.
    moved.viewMatrix[12] += 3;
    CallAt<void>(r, kRuntimeSetProperty, int32_t{kPropertyCamera}, static_cast<const void*>(&moved));
    CallAt<void>(r, kRuntimeGetProperty, int32_t{kPropertyCamera}, static_cast<void*>(&after), int32_t{0});
    EXPECT_EQ(after.viewMatrix[12], moved.viewMatrix[12]);
    CallAt<void>(r, kRuntimePostLoadSetup, int32_t{0}, int32_t{1}, int32_t{-1});
    CallAt<void>(r, kRuntimeGetProperty, int32_t{kPropertyCamera}, static_cast<void*>(&after), int32_t{0});
    // Compares the whole record byte by byte, so the second framing has to repeat the first bit
    // for bit, not merely come close.
    EXPECT_EQ(0, std::memcmp(&after, &framing, sizeof after)) << "set-up after a load frames the scene again";

    CallAt<void>(r, kRuntimeSetNamedMode, static_cast<const char16_t*>(u"Rotate"), int32_t{0});
    std::vector<std::u16string> opened, messages;
    // The scene was read before this opener was installed, so a name can reach the vector only if
    // the map is requested from here on. Both vectors must outlive the render, which writes to
    // them through the context pointers.
    CallAt<void>(r, kRuntimeSetFileOpener, static_cast<RuntimeFileOpener>(CountingOpener), static_cast<void*>(&opened));
    CallAt<void>(r, kRuntimeSetMessageHandler, static_cast<RuntimeMessageHandler>(CountingMessages),
                 static_cast<void*>(&messages));

    // 0xCD marks bytes nobody has written. After the render an alpha of 0xCD means untouched, 0
    // means cleared background, and any other value means something was drawn there.
    std::vector<uint8_t> pixels(kSide * kSide * 4, 0xCD);
    const RenderTarget target{kSide, kSide, kSide * 4, pixels.data()};
    // Widens the drawn part from 10 x 10 to the full 32 x 32. With the earlier part still set, the
    // check that no pixel is left untouched would not cover a full picture.
    CallAt<uint8_t>(r, kRuntimeSetViewport, static_cast<void*>(nullptr), int32_t{0}, int32_t{0}, int32_t{kSide},
                    int32_t{kSide}, double{kSide}, double{kSide}, int32_t{0}, int32_t{0}, int32_t{kSide}, int32_t{kSide});
    CallAt<void>(r, kRuntimeRenderToMemory, &target);
    // Expects one request although six faces share the map, with the document's folder put in
    // front of the bare name from the material.
    EXPECT_EQ(opened, std::vector<std::u16string>{std::u16string(kDocumentFolder) + u"cube.png"});
    EXPECT_EQ(messages.size(), 1u);
    int drawn = 0, untouched = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        drawn += pixels[i * 4 + 3] != 0 && pixels[i * 4 + 3] != 0xCD;
        untouched += pixels[i * 4 + 3] == 0xCD;
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(untouched, 0);
}

TEST(Instance, ReadSceneTakesOnlySceneStreams) {
    SceneBuilder b;
    CubeWithMap(b);
    const Scene* none = nullptr;
    struct Case {
        const char* name;
        const char16_t* streamName;
        const void* scene;
        std::size_t bytes;  // of the address the stream holds
        bool accepted;
    };
    const Case cases[] = {
        {"scene stream", u"C:\\a\\model.obj.p3d", &b.scene(), sizeof(void*), true},
        {"upper-case suffix", u"C:\\a\\MODEL.OBJ.P3D", &b.scene(), sizeof(void*), true},
        {"another suffix", u"C:\\a\\model.obj", &b.scene(), sizeof(void*), false},
        {"suffix alone is short", u"p3d", &b.scene(), sizeof(void*), false},
        {"no name", nullptr, &b.scene(), sizeof(void*), false},
        {"null address", u"C:\\a\\model.obj.p3d", none, sizeof(void*), false},
        {"address cut short", u"C:\\a\\model.obj.p3d", &b.scene(), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case, so a scene accepted earlier cannot influence a later
        // answer.
        OwnedInstance r = NewInstance(0);
        ASSERT_NE(r, nullptr);
        std::vector<uint8_t> address(sizeof(void*));
        // Copies the pointer itself, not the scene it points to: the stream's content is the
        // address. Cutting it to 2 bytes afterwards leaves less than a pointer on 32-bit and
        // 64-bit builds alike.
        std::memcpy(address.data(), &c.scene, sizeof(void*));
        address.resize(c.bytes);
        BlockStream* stream = new BlockStream(address, c.streamName);
        EXPECT_EQ(r->ReadScene(stream, 0, 0) != 0, c.accepted);
        // The test gives the stream back whether the read was accepted or refused, so ReadScene
        // must not destroy it in either case.
        stream->Destroy(1);
    }
    OwnedInstance r = NewInstance(0);
    EXPECT_EQ(r->ReadScene(nullptr, 0, 0), 0);
}

TEST(Instance, ViewportsOutsideTheRuntimeLimitsAreRefused) {
    struct Case {
        int width, height, left, top, columns, rows;
        bool accepted;
    };
    // The edges sit side by side: 16384 is accepted and 16385 refused, and a part starting at row
    // 16000 with 384 rows ends exactly at 16384. Zero or negative sizes and negative offsets are
    // refused.
    const Case cases[] = {
        {1024, 1024, 0, 0, 10, 10, true},      {1, 1, 0, 0, 1, 1, true},
        {16384, 16384, 0, 16000, 16384, 384, true},
        {0, 10, 0, 0, 1, 1, false},            {10, -1, 0, 0, 1, 1, false},
        {16385, 10, 0, 0, 1, 1, false},        {10, 10, -1, 0, 1, 1, false},
        {10, 10, 0, 0, -1, 1, false},
    };
    OwnedInstance r = NewInstance(0);
    ASSERT_NE(r, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(r->SetViewport(nullptr, 0, 0, c.width, c.height, c.width, c.height, c.left, c.top, c.columns, c.rows) != 0,
                  c.accepted)
            << c.width << "x" << c.height;
}

// The first camera sees the scene from the front (-Y), a little from the
// right and above, looks towards its centre with +Z up and keeps it between
// near and far; the picture it gives is inside the image and centred.
TEST(Instance, TheFirstCameraFramesTheScene) {
    SceneBuilder b;
    b.AddMaterial({1, 1, 1});
    Mesh& m = b.AddMesh({{10, 20, 30}, {14, 20, 30}, {14, 22, 31}, {10, 22, 31}});
    b.AddQuad(m, 0, 0);
    // The same square with its corners in reverse order, so that one of the two faces the camera
    // whichever side it is on.
    b.AddFace(m, {{0}, {3}, {2}, {1}}, 0);
    constexpr int kSide = 80;
    Session s(&b.scene(), kSide, kSide);
    ASSERT_TRUE(s.loaded());
    CameraRecord c{};
    s.instance().GetProperty(kPropertyCamera, &c, 0);
    const double centre[3] = {12, 21, 30.5};
    // The matrix is read in rows of four doubles: up starts at 4, the backward axis at 8 and the
    // position at 12. The camera looks against the backward axis, hence the minus sign in the
    // projection below.
    const double* back = c.viewMatrix + 8;
    const double* up = c.viewMatrix + 4;
    const double* at = c.viewMatrix + 12;
    double toCentre[3], distance = 0;
    for (int k = 0; k < 3; ++k) {
        toCentre[k] = centre[k] - at[k];
        distance += toCentre[k] * toCentre[k];
    }
    distance = std::sqrt(distance);
    EXPECT_GT(toCentre[1], 0.5 * distance) << "in front, on the -Y side";
    EXPECT_LT(toCentre[0], 0) << "from the right";
    EXPECT_LT(toCentre[2], 0) << "from above";
    EXPECT_GT(up[2], 0.8);
    const double along = -(toCentre[0] * back[0] + toCentre[1] * back[1] + toCentre[2] * back[2]);
    // With a backward axis of unit length, this ratio is the cosine of the angle between the view
    // direction and the centre; 0.99 allows about 8 degrees.
    EXPECT_GT(along, 0.99 * distance) << "looks towards the centre";
    EXPECT_LT(c.nearDistance, distance);
    EXPECT_GT(c.farDistance, distance);
    EXPECT_GT(c.fieldOfView, 0.1);
    EXPECT_LT(c.fieldOfView, 1.6);

    const Picture p = s.Render(kSide);
    // Starts as an empty box, inside out, so the first drawn pixel sets all four sides. If nothing
    // is drawn, right stays at -1 and the assertion after the loop stops the test.
    int left = kSide, right = -1, top = kSide, bottom = -1;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (p.Drawn(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, kSide - 1);
    EXPECT_LT(bottom, kSide - 1);
    // Pixel indices run from 0 to 79, so a perfectly centred box has its middle at 39.5; the
    // tolerance of 3 covers that half pixel and the effect of perspective.
    EXPECT_NEAR((left + right) / 2.0, kSide / 2.0, 3);
    EXPECT_NEAR((top + bottom) / 2.0, kSide / 2.0, 3);
    EXPECT_GT(right - left, kSide / 4) << "the scene fills a fair part of the image";
}

// Properties 0, 2, 19 and 34 as the instance documents them, seen at the
// centre of a square whose material has a diffuse colour and a white map.
TEST(Instance, PropertiesChangeThePictureAsDocumented) {
    struct Case {
        const char* name;
        int32_t lightingMode;
        double levels[4];
        uint8_t draft;
        double stops;
        double ambient;  // the material's Ka, which no case may see
        uint8_t red;     // of the centre pixel
    };
    // Diffuse 0.25 (times the map's white), no highlights; exposure is a
    // factor in linear light.
    const auto exposed = [](double stops) {
        // Works in linear light and converts back for display: 1 stop doubles the light and -2
        // stops quarter it. At 0 stops the result is 255 * 0.25 = 63.75, rounded to the 64 written
        // in the unexposed cases.
        return static_cast<uint8_t>(std::lround(255 * DisplayOfLinear(std::exp2(stops) * LinearOfDisplay(0.25))));
    };
    // Ambient light alone is a share (0.3) of the diffuse colour at the
    // ambient level, Ka or not.
    const uint8_t ambientOnly = static_cast<uint8_t>(std::lround(255 * DisplayOfLinear(0.3 * 0.7 * LinearOfDisplay(0.25))));
    // The last two cases differ only in Ka, 0 against 1, and expect the same red, so any use of Ka
    // in the lighting shows up in the second.
    const Case cases[] = {
        {"unlit: the diffuse colour", 0, {1, 1, 1, 1}, 0, 0, 0.5, 64},
        {"unlit, one stop brighter", 0, {1, 1, 1, 1}, 0, 1, 0.5, exposed(1)},
        {"unlit, two stops darker", 0, {1, 1, 1, 1}, 0, -2, 0.5, exposed(-2)},
        {"unlit draft: no map", 0, {1, 1, 1, 1}, 1, 0, 0.5, 64},
        {"lit, key and fill at 0: ambient only", 2, {0.7, 0, 0, 0}, 0, 0, 0, ambientOnly},
        {"the same with Ka 1", 2, {0.7, 0, 0, 0}, 0, 0, 1, ambientOnly},
    };
    std::vector<uint8_t> whiteBmp;
    {
        // 1 x 1 white, 24-bit.
        whiteBmp.assign(58, 0);
        // Total size, reserved, pixel offset, header size, width and height. The pixels start at
        // 14 + 40 = 54, and the single 3-byte pixel is padded to a 4-byte row, which makes 58. The
        // reserved field is not copied, as the buffer is already zero.
        const uint32_t fields[] = {58, 0, 54, 40, 1, 1};
        whiteBmp[0] = 'B', whiteBmp[1] = 'M';
        std::memcpy(&whiteBmp[2], &fields[0], 4);
        std::memcpy(&whiteBmp[10], &fields[2], 4);
        std::memcpy(&whiteBmp[14], &fields[3], 4);
        std::memcpy(&whiteBmp[18], &fields[4], 4);
        std::memcpy(&whiteBmp[22], &fields[5], 4);
        whiteBmp[26] = 1, whiteBmp[28] = 24;
        whiteBmp[54] = whiteBmp[55] = whiteBmp[56] = 255;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneBuilder b;
        Material& m = b.AddMaterial({0.25, 0.25, 0.25}, true, "white.bmp");
        m.ambient = {c.ambient, c.ambient, c.ambient};
        b.AddQuad(b.AddMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0, 0);
        FileWorld files;
        // The key must be the folder plus the material's file name, the full name under which the
        // map is requested; otherwise the map is not found.
        files.files[std::u16string(kDocumentFolder) + u"white.bmp"] = whiteBmp;
        Session s(&b.scene(), 16, 16, 0, &files);
        ASSERT_TRUE(s.loaded());
        s.LookAlongY(5);
        s.Set(kPropertyLightingMode, &c.lightingMode);
        s.Set(kPropertyAmbientLevels, c.levels);
        RuntimeInstance& r = s.instance();
        r.SetViewport(nullptr, 0, 0, 16, 16, 16, 16, 0, 0, 16, 16);
        r.SetProperty(kPropertyProgressive, &c.draft);
        r.SetProperty(kPropertyRenderParameter, &c.stops);
        std::vector<uint8_t> pixels(16 * 16 * 4);
        const RenderTarget target{16, 16, 64, pixels.data()};
        r.RenderToMemory(&target);
        EXPECT_TRUE(files.messages.empty());
        // Row 8, column 8 of a 16-pixel row, four bytes each: (8 * 16 + 8) * 4 = 544, and red is
        // the third byte, at 546. A difference of 1 is allowed for rounding.
        EXPECT_NEAR(pixels[(8 * 16 + 8) * 4 + 2], c.red, 1);
    }
}

}  // namespace
}  // namespace runtime_test
