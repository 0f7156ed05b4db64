// The 3D runtime's instance as the plug-in calls it: an object whose first
// member points to its operation table, called by position. The positions
// that the plug-in uses are named; every other position up to 80 is an
// operation of the runtime's own that the plug-in never calls, declared here
// only so that the named ones sit where the runtime has them. The instance is
// made and retired through the library's two exports, never deleted through
// this class, so it has no virtual destructor (which would take two
// positions in this compiler's ABI).
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/runtime_records.h"
#include "protocol/runtime_stream.h"

// Handlers the runtime calls with the context handed over with them.
// The opener answers a stream carrying one reference for the caller, or null.
using RuntimeFileOpener = V4CRuntimeStream*(HOSTCALL*)(const char16_t* fileName, void* context);
using RuntimeMessageHandler = void(HOSTCALL*)(const char16_t* text, void* context);

// Property numbers of GetProperty and SetProperty, with the value record
// each takes. GetProperty answers what SetProperty set; other numbers are
// ignored by SetProperty and leave the value untouched in GetProperty.
enum RuntimeProperty : int32_t {
    // Four doubles: levels of the ambient term, the key light, the fill light
    // and the highlights, each a factor on its term (the plug-in sets 0.7 each).
    kPropertyAmbientLevels = 0,
    // int32: 0 draws unlit colours; any other value lights the
    // scene with its own lights, or when it has none with |value| default
    // lights (1 the key light, 2 or more key and fill). The plug-in sets 1,
    // then -2.
    kPropertyLightingMode = 2,
    // CameraRecord: the camera drawn with. The first one after ReadScene
    // frames the scene; setting it starts a new image, and the bands of one
    // image share their transformed and binned triangles.
    kPropertyCamera = 10,
    // 8 bits, draft: nonzero draws without maps and highlights. The plug-in
    // sets 0 before each band.
    kPropertyProgressive = 19,
    // double: the renderer context's renderParameter, set before each band;
    // the runtime takes it as exposure in stops, multiplying the colour by
    // 2^value within kExposureStopsLimit either way.
    kPropertyRenderParameter = 34,
    // Six doubles, read only: the lower and the upper corner of the box
    // around the scene's positions (all 0 without a scene).
    kPropertySceneBounds = 35,
};

// The values an instance starts with.
inline constexpr double kStartLevel = 1.0;
inline constexpr int32_t kStartLightingMode = 2;
inline constexpr double kExposureStopsLimit = 16.0;

class RuntimeInstance {
public:
    virtual uint8_t Initialise(int32_t flags) = 0;  // 0
    virtual void ReservedOperation1() {}
    virtual void ReservedOperation2() {}
    virtual void ReservedOperation3() {}
    virtual void ReservedOperation4() {}
    virtual void ReservedOperation5() {}
    virtual void ReservedOperation6() {}
    virtual void ReservedOperation7() {}
    virtual void ReservedOperation8() {}
    virtual void ReservedOperation9() {}
    virtual void ReservedOperation10() {}
    virtual void ReservedOperation11() {}
    virtual void SetMessageHandler(RuntimeMessageHandler handler, void* context) = 0;  // 12
    virtual void SetFileOpener(RuntimeFileOpener opener, void* context) = 0;  // 13
    virtual void ReservedOperation14() {}
    virtual void ReservedOperation15() {}
    virtual void ReservedOperation16() {}
    virtual void ReservedOperation17() {}
    virtual void ReservedOperation18() {}
    virtual void ReservedOperation19() {}
    virtual void ReservedOperation20() {}
    virtual void SetNamedMode(const char16_t* name, int32_t value) = 0;  // 21
    virtual void ReservedOperation22() {}
    virtual void ReservedOperation23() {}
    virtual uint8_t ReadScene(V4CRuntimeStream* stream, int32_t flags, int32_t options) = 0;  // 24
    virtual void ReservedOperation25() {}
    virtual void ReservedOperation26() {}
    virtual void ReservedOperation27() {}
    virtual void ReservedOperation28() {}
    virtual void ReservedOperation29() {}
    virtual uint8_t SetViewport(void* window, int32_t windowLeft, int32_t windowTop, int32_t imageWidth,
                                int32_t imageHeight, double widthAsDouble, double heightAsDouble, int32_t left,
                                int32_t top, int32_t columns, int32_t rows) = 0;  // 30
    virtual void RenderToMemory(const RenderTarget* target) = 0;  // 31
    virtual void ReservedOperation32() {}
    virtual void ReservedOperation33() {}
    virtual void PostLoadSetup(int32_t first, int32_t second, int32_t third) = 0;  // 34
    virtual void ReservedOperation35() {}
    virtual void ReservedOperation36() {}
    virtual uint32_t GetDeviceCount() = 0;  // 37
    virtual void GetDeviceInfo(uint32_t index, DeviceRecord* device) = 0;  // 38
    virtual void SelectDevice(int32_t deviceId) = 0;  // 39
    virtual void GetCurrentDevice(DeviceRecord* device) = 0;  // 40
    virtual void GetDefaultDevice(DeviceRecord* device) = 0;  // 41
    virtual void GetProperty(int32_t property, void* value, int32_t options) = 0;  // 42
    virtual void SetProperty(int32_t property, const void* value) = 0;  // 43
    virtual void ReservedOperation44() {}
    virtual void ReservedOperation45() {}
    virtual void ReservedOperation46() {}
    virtual void ReservedOperation47() {}
    virtual void ReservedOperation48() {}
    virtual void ReservedOperation49() {}
    virtual void ReservedOperation50() {}
    virtual void ReservedOperation51() {}
    virtual void ReservedOperation52() {}
    virtual void ReservedOperation53() {}
    virtual void ReservedOperation54() {}
    virtual void ReservedOperation55() {}
    virtual void ReservedOperation56() {}
    virtual void ReservedOperation57() {}
    virtual void ReservedOperation58() {}
    virtual void ReservedOperation59() {}
    virtual void ReservedOperation60() {}
    virtual void ReservedOperation61() {}
    virtual void ReservedOperation62() {}
    virtual void ReservedOperation63() {}
    virtual void ReservedOperation64() {}
    virtual void ReservedOperation65() {}
    virtual void ReservedOperation66() {}
    virtual void ReservedOperation67() {}
    virtual void ReservedOperation68() {}
    virtual void ReservedOperation69() {}
    virtual void ReservedOperation70() {}
    virtual void ReservedOperation71() {}
    virtual void ReservedOperation72() {}
    virtual void ReservedOperation73() {}
    virtual void ReservedOperation74() {}
    virtual void ReservedOperation75() {}
    virtual void ReservedOperation76() {}
    virtual void ReservedOperation77() {}
    virtual void ReservedOperation78() {}
    virtual void ReservedOperation79() {}
    virtual void CommitDevice() = 0;  // 80

protected:
    RuntimeInstance() = default;
    ~RuntimeInstance() = default;
};

// Positions in the operation table, for tests that call through it by index.
enum RuntimeOperation : int {
    kRuntimeInitialise = 0,
    kRuntimeSetMessageHandler = 12,
    kRuntimeSetFileOpener = 13,
    kRuntimeSetNamedMode = 21,
    kRuntimeReadScene = 24,
    kRuntimeSetViewport = 30,
    kRuntimeRenderToMemory = 31,
    kRuntimePostLoadSetup = 34,
    kRuntimeGetDeviceCount = 37,
    kRuntimeGetDeviceInfo = 38,
    kRuntimeSelectDevice = 39,
    kRuntimeGetCurrentDevice = 40,
    kRuntimeGetDefaultDevice = 41,
    kRuntimeGetProperty = 42,
    kRuntimeSetProperty = 43,
    kRuntimeCommitDevice = 80,
    kRuntimeOperationCount = 81,
};

// The library's two exports, resolved by these names.
using CreateInstanceProc = RuntimeInstance*(HOSTCALL*)();
using RetireInstanceProc = void(HOSTCALL*)(RuntimeInstance* instance);
inline constexpr char kCreateInstanceExport[] = "V4CCreateInstanceRT";
inline constexpr char kRetireInstanceExport[] = "V4CRetireInstanceRT";
