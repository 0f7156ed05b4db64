// A runtime that records every call the bridge makes, as one line of text
// each, and answers as a test tells it. Built into the native tests and, as
// rt3d.dll, beside the Windows tests; its state is a plain record so that a
// test can reach it across the module boundary.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/runtime_instance.h"
#include "protocol/runtime_records.h"

struct RecordedDevice {
    char name[128];
    int32_t id;
    uint8_t kind;
};

struct RecordingState {
    // What the runtime answers.
    uint8_t initialiseAnswer;
    uint8_t viewportAnswer;
    uint8_t readSceneAnswer;
    uint8_t createsInstances;
    uint8_t readSceneThrows;  // in the tests' own module only: across a library it could not be caught
    DeviceRecord defaultDevice;
    DeviceRecord currentDevice;
    uint32_t deviceCount;
    RecordedDevice devices[4];
    CameraRecord camera;  // what property 10 delivers
    double bounds[6];     // what property 35 delivers

    // What the bridge did.
    char16_t directoryAtLoad[260];  // the current directory when the library was loaded (Windows)
    int32_t instancesCreated;
    int32_t instancesLive;
    CameraRecord cameraAsked;  // the last record property 10 was fetched into, as it came
    CameraRecord cameraSet;    // the last record set through property 10
    RuntimeFileOpener opener;
    void* openerContext;
    RuntimeMessageHandler messageHandler;
    void* messageContext;
    uint32_t logLength;
    char log[32768];
};

// Back to the answers of a runtime that reads every scene: devices
// "Default" (id 7, kind 0) and "Software" (id 12), a camera at (0, 0, 10)
// looking down with a 60-degree field of view, bounds (-1, -1, -1) to (1, 1, 1).
void ResetRecording(RecordingState& state);

// The exports of a recording rt3d.dll, and of the native tests' stand-in
// library. RecordingRuntimeState is the test's way in.
extern "C" {
RecordingState* HOSTCALL RecordingRuntimeState();
RuntimeInstance* HOSTCALL RecordingCreateInstance();
void HOSTCALL RecordingRetireInstance(RuntimeInstance* instance);
}
