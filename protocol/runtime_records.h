// Records that the plug-in and the 3D runtime exchange by address. The
// runtime fills and reads exactly these bytes, so in the 32-bit build every
// offset below is part of the interface and is checked where it is declared.
#pragma once

#include <cstddef>
#include <cstdint>

// One drawing device the runtime offers.
struct DeviceRecord {
    char deviceName[128];  // zero-terminated 8-bit text
    int32_t deviceId;      // what SelectDevice takes
    uint8_t deviceKind;    // 0 is the runtime's default, not yet committed device
    uint8_t reserved[3];
};

// Where RenderToMemory draws: the band's rows, 4 bytes per pixel.
struct RenderTarget {
    int32_t columns;
    int32_t rows;
    int32_t stride;  // bytes from one row to the next
    uint8_t* pixels;  // first byte of the first row
};

// The runtime's camera, fetched and set through property 10. The fields the
// bridge does not change keep whatever the runtime put there; their names
// say what this runtime uses them for.
struct CameraRecord {
    double viewMatrix[16];    // row by row; row 3 holds the position
    int32_t projection;       // 1 is orthographic
    int32_t cameraIndex;      // which of the scene's cameras, -1 for the runtime's own
    double fieldOfView;       // radians
    double inverseScale;      // 1 / the scene's diagonal
    int32_t clipMode;         // 3: near and far are given
    double aspectRatio;
    double nearDistance;
    double farDistance;
    uint8_t viewFitted;       // the bridge has fitted the view to the scene
    uint8_t reserved185[7];
    double targetDistance;    // from the camera to the scene's centre
    double zoom;
    double pixelAspect;
    uint8_t locked;
    uint8_t reserved217[3];
    int32_t frame;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DeviceRecord) == 136);
static_assert(offsetof(DeviceRecord, deviceId) == 128);
static_assert(offsetof(DeviceRecord, deviceKind) == 132);

static_assert(sizeof(RenderTarget) == 16);
static_assert(offsetof(RenderTarget, rows) == 4);
static_assert(offsetof(RenderTarget, stride) == 8);
static_assert(offsetof(RenderTarget, pixels) == 12);

static_assert(sizeof(CameraRecord) == 224);
static_assert(offsetof(CameraRecord, projection) == 128);
static_assert(offsetof(CameraRecord, cameraIndex) == 132);
static_assert(offsetof(CameraRecord, fieldOfView) == 136);
static_assert(offsetof(CameraRecord, inverseScale) == 144);
static_assert(offsetof(CameraRecord, clipMode) == 152);
static_assert(offsetof(CameraRecord, aspectRatio) == 160);
static_assert(offsetof(CameraRecord, nearDistance) == 168);
static_assert(offsetof(CameraRecord, farDistance) == 176);
static_assert(offsetof(CameraRecord, viewFitted) == 184);
static_assert(offsetof(CameraRecord, targetDistance) == 192);
static_assert(offsetof(CameraRecord, zoom) == 200);
static_assert(offsetof(CameraRecord, pixelAspect) == 208);
static_assert(offsetof(CameraRecord, locked) == 216);
static_assert(offsetof(CameraRecord, frame) == 220);
#endif
