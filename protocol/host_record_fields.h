// The host's records as the plug-in reaches them: each field by its type
// and byte offset, read and written through RecordView (record_view.h). The
// offsets are the host's; the host's own side of the same records is
// written as pinned structs (format_record.h, layer3d_record.h,
// script_params.h), and each side is checked against the offsets.
#pragma once

#include <cstdint>

#include "protocol/host_handle.h"
#include "protocol/host_routines.h"
#include "protocol/play_mode.h"
#include "protocol/record_view.h"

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
using abortTest = HostField<AbortTestProc, 4>;
using progressReport = HostField<ProgressReportProc, 8>;
using memoryRequest = HostField<int32_t, 12>;
using estimateLow = HostField<int32_t, 16>;
using estimateHigh = HostField<int32_t, 20>;
using fileRef = HostField<uint16_t, 32>;
using colorMode = HostField<int16_t, 44>;
using imageRows = HostField<int16_t, 46>;
using imageColumns = HostField<int16_t, 48>;
using bitDepth = HostField<int16_t, 50>;
using planeCount = HostField<int16_t, 52>;
using resolutionH = HostField<int32_t, 56>;
using resolutionV = HostField<int32_t, 60>;
using pixelData = HostField<void*, 832>;
using area16 = HostField<Rect16, 836>;
using firstPlane = HostField<int16_t, 844>;
using lastPlane = HostField<int16_t, 846>;
using columnStride = HostField<int16_t, 848>;
using rowStride = HostField<int32_t, 852>;
using planeStride = HostField<int32_t, 856>;
using planeOrder = HostField<PlaneOrder, 860>;
using parameterHandle = HostField<HostHandle, 908>;
using allocateHandle = HostField<AllocateHandleProc, 912>;
using windowInfo = HostField<void*, 968>;
using bufferServices = HostField<void*, 972>;
using handleServices = HostField<void*, 988>;
using commitArea = HostField<CommitAreaProc, 1000>;
using scriptParams = HostField<void*, 1020>;
using basicServices = HostField<void*, 1032>;
using requestedRows = HostField<int32_t, 1068>;
using requestedColumns = HostField<int32_t, 1072>;
using renderPixels = HostField<uint8_t, 1096>;
using wideAreaHost = HostField<int32_t, 1104>;
using wideAreaOn = HostField<int32_t, 1108>;
using imageRows32 = HostField<int32_t, 1112>;
using imageColumns32 = HostField<int32_t, 1116>;
using area32 = HostField<Rect32, 1120>;
using propertyKey = HostField<uint32_t, 1136>;
using propertyValue = HostField<int32_t, 1140>;
using fileSpec = HostField<void*, 1184>;
using layer3D = HostField<uintptr_t, 1196>;
}  // namespace format_record

// The About record of selector 0.
namespace about_record {
using windowInfo = HostField<void*, 0>;
using basicServices = HostField<void*, sizeof(void*)>;
}  // namespace about_record

// Routine tables that the format record points to.
namespace buffer_services {
using allocate = HostField<BufferAllocateProc, 4>;
using lock = HostField<BufferLockProc, 8>;
using unlock = HostField<BufferUnlockProc, 12>;
using free = HostField<BufferFreeProc, 16>;
}  // namespace buffer_services

namespace handle_services {
using newHandle = HostField<HandleNewProc, 4>;
using dispose = HostField<HandleDisposeProc, 8>;
}  // namespace handle_services

namespace basic_services {
using acquire = HostField<AcquireServiceProc, 0>;
using release = HostField<ReleaseServiceProc, 4>;
}  // namespace basic_services

// The record that windowInfo points to.
namespace window_info {
using mainWindow = HostField<void*, 0>;
}

// The record that fileSpec points to: its first member is the full path.
namespace file_spec {
using path = HostField<const char16_t*, 0>;
}

// The host's 3D-layer record; layer3D 0 means none and 1 is read start's marker.
namespace layer_record {
using sceneDescriptor = HostField<HostHandle, 4>;
using reserved12 = HostField<int32_t, 12>;  // the host's; zeroed with every lent scene
using reserved20 = HostField<int32_t, 20>;  // the host's; zeroed with every lent scene
using sceneDelivered = HostField<uint8_t, 1084>;
}  // namespace layer_record
inline constexpr uintptr_t kNoLayer = 0;
inline constexpr uintptr_t kLayerMarker = 1;

// The scripting-parameters record and its routine tables.
namespace script_params {
using playMode = HostField<int16_t, 2>;
using recordMode = HostField<int16_t, 4>;
using writeRoutines = HostField<void*, 12>;
using readRoutines = HostField<void*, 16>;
}  // namespace script_params
namespace read_routines {
using nextKey = HostField<NextKeyProc, 12>;
using getInteger = HostField<GetIntegerProc, 16>;
}  // namespace read_routines
namespace write_routines {
using putInteger = HostField<PutIntegerProc, 12>;
}  // namespace write_routines
