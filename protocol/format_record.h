// The host's format record, the About record and the routine tables they
// point to, laid out as the host lays them out: every named field pinned at
// its offset below, the gaps the host's own. The plug-in's offset view
// (host_record_fields.h) takes its places from these declarations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/basic_services.h"
#include "protocol/file_spec.h"
#include "protocol/host_handle.h"
#include "protocol/host_routines.h"

static_assert(sizeof(void*) == 4, "the host's records are laid out for the 32-bit process");

struct BufferServices {
    uint8_t reserved0[4];
    BufferAllocateProc allocate;
    BufferLockProc lock;
    BufferUnlockProc unlock;
    BufferFreeProc free;
};
static_assert(offsetof(BufferServices, allocate) == 4);
static_assert(offsetof(BufferServices, lock) == 8);
static_assert(offsetof(BufferServices, unlock) == 12);
static_assert(offsetof(BufferServices, free) == 16);

struct HandleServices {
    uint8_t reserved0[4];
    HandleNewProc newHandle;
    HandleDisposeProc disposeHandle;
};
static_assert(offsetof(HandleServices, newHandle) == 4);
static_assert(offsetof(HandleServices, disposeHandle) == 8);

static_assert(offsetof(BasicServices, acquire) == 0);
static_assert(offsetof(BasicServices, release) == 4);

struct WindowInfo {
    void* mainWindow;  // HWND; null for a console host
};

// What selector 0 receives in place of the format record.
struct AboutRecord {
    WindowInfo* windowInfo;
    const BasicServices* basicServices;
};
static_assert(offsetof(AboutRecord, basicServices) == 4);

struct FormatRecord {
    uint8_t reserved0[4];
    AbortTestProc abortTest;
    ProgressReportProc progressReport;
    int32_t memoryRequest;
    int32_t estimateLow;
    int32_t estimateHigh;
    uint8_t reserved24[8];
    uint16_t fileRef;
    uint8_t reserved34[10];
    int16_t colorMode;
    int16_t imageRows;
    int16_t imageColumns;
    int16_t bitDepth;
    int16_t planeCount;
    uint8_t reserved54[2];
    int32_t resolutionH;
    int32_t resolutionV;
    uint8_t reserved64[768];
    void* pixelData;
    int16_t area16[4];  // top, left, bottom, right; bottom and right exclusive
    int16_t firstPlane;
    int16_t lastPlane;
    int16_t columnStride;
    uint8_t reserved850[2];
    int32_t rowStride;
    int32_t planeStride;
    int16_t planeOrder[4];  // which byte of a pixel holds plane 0, 1, 2, 3
    uint8_t reserved868[40];
    HostHandle parameterHandle;
    AllocateHandleProc allocateHandle;
    uint8_t reserved916[52];
    WindowInfo* windowInfo;
    const BufferServices* bufferServices;
    uint8_t reserved976[12];
    const HandleServices* handleServices;
    uint8_t reserved992[8];
    CommitAreaProc commitArea;
    uint8_t reserved1004[16];
    void* scriptParams;  // a ScriptParams record (script_params.h)
    uint8_t reserved1024[8];
    const BasicServices* basicServices;
    uint8_t reserved1036[32];
    int32_t requestedRows;
    int32_t requestedColumns;
    uint8_t reserved1076[20];
    uint8_t renderPixels;
    uint8_t reserved1097[7];
    int32_t wideAreaHost;
    int32_t wideAreaOn;
    int32_t imageRows32;
    int32_t imageColumns32;
    int32_t area32[4];  // top, left, bottom, right
    int32_t propertyKey;
    int32_t propertyValue;
    uint8_t reserved1144[40];
    FileSpec* fileSpec;
    uint8_t reserved1188[8];
    uintptr_t layer3D;  // 0: none; 1: the plug-in's marker; else a Layer3DRecord* (layer3d_record.h)
    uint8_t reserved1200[80];
};

#define STANDIN_AT(field, offset) static_assert(offsetof(FormatRecord, field) == (offset), "FormatRecord." #field)
STANDIN_AT(abortTest, 4);
STANDIN_AT(progressReport, 8);
STANDIN_AT(memoryRequest, 12);
STANDIN_AT(estimateLow, 16);
STANDIN_AT(estimateHigh, 20);
STANDIN_AT(fileRef, 32);
STANDIN_AT(colorMode, 44);
STANDIN_AT(imageRows, 46);
STANDIN_AT(imageColumns, 48);
STANDIN_AT(bitDepth, 50);
STANDIN_AT(planeCount, 52);
STANDIN_AT(resolutionH, 56);
STANDIN_AT(resolutionV, 60);
STANDIN_AT(pixelData, 832);
STANDIN_AT(area16, 836);
STANDIN_AT(firstPlane, 844);
STANDIN_AT(lastPlane, 846);
STANDIN_AT(columnStride, 848);
STANDIN_AT(rowStride, 852);
STANDIN_AT(planeStride, 856);
STANDIN_AT(planeOrder, 860);
STANDIN_AT(parameterHandle, 908);
STANDIN_AT(allocateHandle, 912);
STANDIN_AT(windowInfo, 968);
STANDIN_AT(bufferServices, 972);
STANDIN_AT(handleServices, 988);
STANDIN_AT(commitArea, 1000);
STANDIN_AT(scriptParams, 1020);
STANDIN_AT(basicServices, 1032);
STANDIN_AT(requestedRows, 1068);
STANDIN_AT(requestedColumns, 1072);
STANDIN_AT(renderPixels, 1096);
STANDIN_AT(wideAreaHost, 1104);
STANDIN_AT(wideAreaOn, 1108);
STANDIN_AT(imageRows32, 1112);
STANDIN_AT(imageColumns32, 1116);
STANDIN_AT(area32, 1120);
STANDIN_AT(propertyKey, 1136);
STANDIN_AT(propertyValue, 1140);
STANDIN_AT(fileSpec, 1184);
STANDIN_AT(layer3D, 1196);
#undef STANDIN_AT
static_assert(sizeof(FormatRecord) == 1280);
