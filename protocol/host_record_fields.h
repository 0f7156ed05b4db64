// The host's records as the plug-in reaches them: each field by its type
// and byte offset, read and written through RecordView (record_view.h). The
// places are those of the host's own declarations of the records (the
// pinned structs of format_record.h, layer3d_record.h, script_params.h),
// which are checked against the offsets; the types are the plug-in's, which
// never holds a host record as one of those structs.
#pragma once

#include <cstdint>

#include "protocol/basic_services.h"
#include "protocol/file_spec.h"
#include "protocol/format_record.h"
#include "protocol/host_handle.h"
#include "protocol/host_routines.h"
#include "protocol/layer3d_record.h"
#include "protocol/play_mode.h"
#include "protocol/record_view.h"
#include "protocol/script_params.h"

static_assert(sizeof(void*) == 4, "the host's records are laid out for the 32-bit process");

struct Rect16 {
    int16_t top, left, bottom, right;
};
struct Rect32 {
    int32_t top, left, bottom, right;
};
struct PlaneOrder {
    int16_t plane[4];
};

// The format record, passed for every selector but 0.
namespace format_record {
using abortTest = HOST_FIELD(FormatRecord, abortTest);
using progressReport = HOST_FIELD(FormatRecord, progressReport);
using memoryRequest = HOST_FIELD(FormatRecord, memoryRequest);
using estimateLow = HOST_FIELD(FormatRecord, estimateLow);
using estimateHigh = HOST_FIELD(FormatRecord, estimateHigh);
using fileRef = HOST_FIELD(FormatRecord, fileRef);
using colorMode = HOST_FIELD(FormatRecord, colorMode);
using imageRows = HOST_FIELD(FormatRecord, imageRows);
using imageColumns = HOST_FIELD(FormatRecord, imageColumns);
using bitDepth = HOST_FIELD(FormatRecord, bitDepth);
using planeCount = HOST_FIELD(FormatRecord, planeCount);
using resolutionH = HOST_FIELD(FormatRecord, resolutionH);
using resolutionV = HOST_FIELD(FormatRecord, resolutionV);
using pixelData = HOST_FIELD(FormatRecord, pixelData);
using area16 = HOST_FIELD_AS(Rect16, FormatRecord, area16);
using firstPlane = HOST_FIELD(FormatRecord, firstPlane);
using lastPlane = HOST_FIELD(FormatRecord, lastPlane);
using columnStride = HOST_FIELD(FormatRecord, columnStride);
using rowStride = HOST_FIELD(FormatRecord, rowStride);
using planeStride = HOST_FIELD(FormatRecord, planeStride);
using planeOrder = HOST_FIELD_AS(PlaneOrder, FormatRecord, planeOrder);
using parameterHandle = HOST_FIELD(FormatRecord, parameterHandle);
using allocateHandle = HOST_FIELD(FormatRecord, allocateHandle);
using windowInfo = HOST_FIELD_AS(void*, FormatRecord, windowInfo);
using bufferServices = HOST_FIELD_AS(void*, FormatRecord, bufferServices);
using handleServices = HOST_FIELD_AS(void*, FormatRecord, handleServices);
using commitArea = HOST_FIELD(FormatRecord, commitArea);
using scriptParams = HOST_FIELD(FormatRecord, scriptParams);
using basicServices = HOST_FIELD_AS(void*, FormatRecord, basicServices);
using requestedRows = HOST_FIELD(FormatRecord, requestedRows);
using requestedColumns = HOST_FIELD(FormatRecord, requestedColumns);
using renderPixels = HOST_FIELD(FormatRecord, renderPixels);
using wideAreaHost = HOST_FIELD(FormatRecord, wideAreaHost);
using wideAreaOn = HOST_FIELD(FormatRecord, wideAreaOn);
using imageRows32 = HOST_FIELD(FormatRecord, imageRows32);
using imageColumns32 = HOST_FIELD(FormatRecord, imageColumns32);
using area32 = HOST_FIELD_AS(Rect32, FormatRecord, area32);
using propertyKey = HOST_FIELD_AS(uint32_t, FormatRecord, propertyKey);
using propertyValue = HOST_FIELD(FormatRecord, propertyValue);
using fileSpec = HOST_FIELD_AS(void*, FormatRecord, fileSpec);
using layer3D = HOST_FIELD(FormatRecord, layer3D);
}  // namespace format_record

// The About record of selector 0.
namespace about_record {
using windowInfo = HOST_FIELD_AS(void*, AboutRecord, windowInfo);
using basicServices = HOST_FIELD_AS(void*, AboutRecord, basicServices);
}  // namespace about_record

// Routine tables that the format record points to.
namespace buffer_services {
using allocate = HOST_FIELD(BufferServices, allocate);
using lock = HOST_FIELD(BufferServices, lock);
using unlock = HOST_FIELD(BufferServices, unlock);
using free = HOST_FIELD(BufferServices, free);
}  // namespace buffer_services

namespace handle_services {
using newHandle = HOST_FIELD(HandleServices, newHandle);
using dispose = HOST_FIELD(HandleServices, disposeHandle);
}  // namespace handle_services

// The record that windowInfo points to.
namespace window_info {
using mainWindow = HOST_FIELD(WindowInfo, mainWindow);
}

// The host's 3D-layer record; layer3D 0 means none and 1 is read start's marker.
namespace layer_record {
using sceneDescriptor = HOST_FIELD(Layer3DRecord, sceneDescriptor);
using reserved12 = HOST_FIELD(Layer3DRecord, reserved12);
using reserved20 = HOST_FIELD(Layer3DRecord, reserved20);
using sceneDelivered = HOST_FIELD(Layer3DRecord, sceneDelivered);
}  // namespace layer_record
inline constexpr uintptr_t kNoLayer = 0;
inline constexpr uintptr_t kLayerMarker = 1;

// The scripting-parameters record and its routine tables.
namespace script_params {
using playMode = HOST_FIELD(ScriptParams, playMode);
using recordMode = HOST_FIELD(ScriptParams, recordMode);
using writeRoutines = HOST_FIELD_AS(void*, ScriptParams, writeRoutines);
using readRoutines = HOST_FIELD_AS(void*, ScriptParams, readRoutines);
}  // namespace script_params
namespace read_routines {
using nextKey = HOST_FIELD(ReadRoutines, nextKey);
using getInteger = HOST_FIELD(ReadRoutines, getInteger);
}  // namespace read_routines
namespace write_routines {
using putInteger = HOST_FIELD(WriteRoutines, putInteger);
}  // namespace write_routines
