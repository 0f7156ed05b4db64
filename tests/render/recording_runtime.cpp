/*
 * Writes the calls made on a runtime into one fixed text log and answers them from the same
 * record. A single state serves all instances, so the handlers and current device left by one are
 * what the next finds, and the number at the head of a line tells them apart. Until ResetRecording
 * has run, the answers are zero and creation yields null, so the reset comes before anything else.
 * Nothing locks the state, so calls must not overlap.
 */
#include "tests/render/recording_runtime.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "protocol/scene_records.h"

namespace {

RecordingState state;

void Record(const char* format, ...) {
    if (state.logLength >= sizeof state.log - 1) return;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(state.log + state.logLength, sizeof state.log - state.logLength, format, arguments);
    va_end(arguments);
    if (written > 0) state.logLength += static_cast<uint32_t>(written);
    // vsnprintf returns the length it wanted, not what fitted. With logLength 32760, a
    // 20-character text stores 7 characters and the terminator, yet the sum is 32780; it is cut
    // back to 32767, the terminator's place, and later calls then return at the first check.
    if (state.logLength > sizeof state.log - 1) state.logLength = sizeof state.log - 1;
}

// ASCII units as they are, the others as \u escapes.
void RecordText(const char16_t* text) {
    if (text == nullptr) {
        Record("(null)");
        return;
    }
    for (; *text != 0; ++text) {
        if (*text < 0x80) {
            Record("%c", static_cast<char>(*text));
        } else {
            Record("\\u%04x", static_cast<unsigned>(*text));
        }
    }
}

// Six significant digits: what a test spells out as the expected value.
void RecordDoubles(const double* values, int count) {
    for (int i = 0; i < count; ++i) Record(" %g", values[i]);
}

class RecordingRuntime final : public RuntimeInstance {
public:
    explicit RecordingRuntime(int32_t number) : number_(number) {}
    int32_t Number() const { return number_; }

    uint8_t Initialise(int32_t flags) override {
        Line("Initialise %d", flags);
        return state.initialiseAnswer;
    }
    void SetMessageHandler(RuntimeMessageHandler handler, void* context) override {
        Line("SetMessageHandler %s", Owner(context));
        // The handler and its context are kept as bare pointers for a test to call, and stay here
        // after the instance is retired.
        state.messageHandler = handler;
        state.messageContext = context;
    }
    void SetFileOpener(RuntimeFileOpener opener, void* context) override {
        Line("SetFileOpener %s", Owner(context));
        state.opener = opener;
        state.openerContext = context;
    }
    void SetNamedMode(const char16_t* name, int32_t value) override {
        Begin("SetNamedMode ");
        RecordText(name);
        Record(" %d\n", value);
    }
    uint8_t ReadScene(V4CRuntimeStream* stream, int32_t flags, int32_t options) override {
        Begin("ReadScene ");
        RecordText(stream->GetName());
        const int64_t size = stream->Size();
        Scene* scene = nullptr;
        // The stream carries the address of a Scene, not its contents, so its size must be that of
        // a pointer. At any other size nothing is read, and the line shows the size without mesh
        // counts.
        const bool whole = size == int64_t{sizeof scene} && stream->Read(&scene, sizeof scene) == sizeof scene;
        Record(" size %lld", static_cast<long long>(size));
        if (whole && scene != nullptr) {
            int meshes = 0, vertices = 0;
            for (const Mesh* mesh = scene->meshes; mesh != nullptr; mesh = mesh->next, ++meshes) vertices += mesh->vertexCount;
            Record(" meshes %d vertices %d", meshes, vertices);
        }
        Record(" %d %d\n", flags, options);
        // Thrown only after the line is complete, so the next record starts on a line of its own.
        if (state.readSceneThrows != 0) throw std::runtime_error("the runtime gave up reading");
        return state.readSceneAnswer;
    }
    uint8_t SetViewport(void* window, int32_t windowLeft, int32_t windowTop, int32_t imageWidth, int32_t imageHeight,
                        double widthAsDouble, double heightAsDouble, int32_t left, int32_t top, int32_t columns,
                        int32_t rows) override {
        Line("SetViewport %s %d %d %d %d %g %g %d %d %d %d", window == nullptr ? "0" : "window", windowLeft,
             windowTop, imageWidth, imageHeight, widthAsDouble, heightAsDouble, left, top, columns, rows);
        return state.viewportAnswer;
    }
    void RenderToMemory(const RenderTarget* target) override {
        Line("RenderToMemory %d %d %d", target->columns, target->rows, target->stride);
        // A mark in the band's first and last pixel, where the runtime draws.
        if (target->rows > 0 && target->columns > 0) {
            target->pixels[0] = 0x5A;
            // For 160 columns, 50 rows and a stride of 640 this is byte 49 * 640 + 159 * 4 =
            // 31996, the first of the last pixel's four. The 64-bit products keep a large band
            // from overflowing.
            target->pixels[int64_t{target->rows - 1} * target->stride + int64_t{target->columns - 1} * 4] = 0xA5;
        }
    }
    void PostLoadSetup(int32_t first, int32_t second, int32_t third) override {
        Line("PostLoadSetup %d %d %d", first, second, third);
    }
    uint32_t GetDeviceCount() override {
        Line("GetDeviceCount");
        return state.deviceCount;
    }
    void GetDeviceInfo(uint32_t index, DeviceRecord* device) override {
        Line("GetDeviceInfo %u", index);
        // Cleared first, so an index past the four slots yields an all-zero record rather than the
        // caller's old bytes.
        std::memset(device, 0, sizeof *device);
        if (index >= sizeof state.devices / sizeof state.devices[0]) return;
        std::memcpy(device->deviceName, state.devices[index].name, sizeof device->deviceName);
        device->deviceId = state.devices[index].id;
        device->deviceKind = state.devices[index].kind;
    }
    void SelectDevice(int32_t deviceId) override { Line("SelectDevice %d", deviceId); }
    void GetCurrentDevice(DeviceRecord* device) override {
        Line("GetCurrentDevice");
        *device = state.currentDevice;
    }
    void GetDefaultDevice(DeviceRecord* device) override {
        Line("GetDefaultDevice");
        *device = state.defaultDevice;
    }
    void GetProperty(int32_t property, void* value, int32_t options) override {
        Line("GetProperty %d %d", property, options);
        if (property == kPropertyCamera) {
            // The caller's record is saved before the answer overwrites it; the other way round,
            // cameraAsked would only hold the answer.
            std::memcpy(&state.cameraAsked, value, sizeof state.cameraAsked);
            std::memcpy(value, &state.camera, sizeof state.camera);
        }
        if (property == kPropertySceneBounds) std::memcpy(value, state.bounds, sizeof state.bounds);
    }
    void SetProperty(int32_t property, const void* value) override {
        Begin("SetProperty %d", property);
        // The camera is kept whole in cameraSet and leaves just its property number in the log, as
        // does a property without a case here.
        switch (property) {
            case kPropertyAmbientLevels: RecordDoubles(static_cast<const double*>(value), 4); break;
            case kPropertyLightingMode: Record(" %d", *static_cast<const int32_t*>(value)); break;
            case kPropertyCamera: std::memcpy(&state.cameraSet, value, sizeof state.cameraSet); break;
            case kPropertyProgressive: Record(" %u", *static_cast<const uint8_t*>(value)); break;
            case kPropertyRenderParameter: RecordDoubles(static_cast<const double*>(value), 1); break;
            default: break;
        }
        Record("\n");
    }
    void CommitDevice() override {
        Line("CommitDevice");
        // Later GetCurrentDevice calls, from any instance, report kind 1 until the state is reset
        // or changed.
        state.currentDevice.deviceKind = 1;
    }

private:
    // Each line names its instance: "#1 Initialise 0".
    template <class... Arguments>
    void Begin(const char* format, Arguments... arguments) {
        // Leaves the line open, so a method can append text or numbers before it writes the
        // newline itself; Line is for calls that fit one format.
        Record("#%d ", number_);
        Record(format, arguments...);
    }
    template <class... Arguments>
    void Line(const char* format, Arguments... arguments) {
        Begin(format, arguments...);
        Record("\n");
    }
    // Addresses differ from run to run, so the log tells only whether a context was given.
    static const char* Owner(void* context) { return context == nullptr ? "null" : "context"; }

    int32_t number_;
};

void Name(char (&field)[128], const char* name) {
    // At most 127 characters are copied into the zeroed field, so it always ends in a zero.
    std::memset(field, 0, sizeof field);
    std::strncpy(field, name, sizeof field - 1);
}

}  // namespace

void ResetRecording(RecordingState& s) {
    // Clears the log, handlers and counters too. An instance still alive here would take
    // instancesLive to -1 when it is retired.
    std::memset(&s, 0, sizeof s);
    s.initialiseAnswer = 1;
    s.viewportAnswer = 1;
    s.readSceneAnswer = 1;
    s.createsInstances = 1;
    Name(s.defaultDevice.deviceName, "Default");
    s.defaultDevice.deviceId = 7;
    // Copied once the default's name and id are set, so both start out equal.
    s.currentDevice = s.defaultDevice;
    s.deviceCount = 2;
    Name(s.devices[0].name, "Default");
    s.devices[0].id = 7;
    Name(s.devices[1].name, "Software");
    s.devices[1].id = 12;
    // Steps of 5 reach elements 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 4; ++i) s.camera.viewMatrix[i * 5] = 1.0;
    s.camera.viewMatrix[14] = 10.0;
    // Degrees to radians: 60 gives about 1.0472.
    s.camera.fieldOfView = 60.0 * 0.017453292519943295;
    const double box[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(s.bounds, box, sizeof box);
}

extern "C" {

RecordingState* HOSTCALL RecordingRuntimeState() { return &state; }

RuntimeInstance* HOSTCALL RecordingCreateInstance() {
    // A refused creation leaves no line and no count.
    if (state.createsInstances == 0) return nullptr;
    ++state.instancesLive;
    const int32_t number = ++state.instancesCreated;
    Record("#%d created\n", number);
    // The caller owns the instance and gives it back through RecordingRetireInstance, which
    // deletes it.
    return new RecordingRuntime(number);
}

void HOSTCALL RecordingRetireInstance(RuntimeInstance* instance) {
    // The cast is unchecked: the pointer must come from RecordingCreateInstance and must not be
    // null.
    auto* runtime = static_cast<RecordingRuntime*>(instance);
    --state.instancesLive;
    Record("#%d retired\n", runtime->Number());
    delete runtime;
}
}
