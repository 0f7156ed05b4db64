// fixture_plugin.dll: a plug-in of the tests' own for the host stand-in to
// drive, so that the host is tested apart from the real plug-in.
//
// A test in the same process steers it by handing it a handler, which then
// answers every call. Without one (objhost running it in a child process)
// it opens a small document as a plug-in does: read start describes a
// document of the requested size (4 x 3 when none) and obtains a row
// buffer, read continue fills and commits the rows one at a time, read
// finish frees the buffer. The environment steers that run:
//   FIXTURE_FAIL=S:N        selector S answers status N and does nothing else
//   FIXTURE_WAIT_FOR_STOP=F read continue creates file F, then waits up to
//                           20 s for abortTest to ask for a stop
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/format_record.h"
#include "tests/platform/host/fixture_plugin.h"

namespace {

constexpr int16_t kUserCancelled = -128;

FixtureHandler handler = nullptr;
BufferId rowBuffer = 0;

// Row r, column c of the fixture's document is (R, G, B, A) = FixturePixel.
void FillRow(uint8_t* row, int32_t r, int32_t columns, const int16_t planeOrder[4]) {
    for (int32_t c = 0; c < columns; ++c) {
        const FixtureRgba rgba = FixturePixel(r, c);
        const uint8_t planes[4] = {rgba.r, rgba.g, rgba.b, rgba.a};
        for (int p = 0; p < 4; ++p) row[c * 4 + planeOrder[p]] = planes[p];
    }
}

int16_t ReadStart(FormatRecord& record) {
    const int32_t columns = record.requestedColumns > 0 ? record.requestedColumns : 4;
    const int32_t rows = record.requestedRows > 0 ? record.requestedRows : 3;
    record.colorMode = 3;
    record.bitDepth = 8;
    record.planeCount = 4;
    record.imageColumns = static_cast<int16_t>(columns);
    record.imageRows = static_cast<int16_t>(rows);
    record.imageColumns32 = columns;
    record.imageRows32 = rows;
    record.firstPlane = 0;
    record.lastPlane = 3;
    record.columnStride = 4;
    record.planeStride = 1;
    record.rowStride = columns * 4;
    const int16_t order[4] = {2, 1, 0, 3};
    std::memcpy(record.planeOrder, order, sizeof order);
    record.layer3D = 1;
    record.progressReport(0, 1024);
    return record.bufferServices->allocate(record.rowStride, &rowBuffer);
}

bool WaitForStop(FormatRecord& record, const char* signal) {
    if (std::FILE* file = std::fopen(signal, "w")) std::fclose(file);
    for (int tick = 0; tick < 2000; ++tick) {
        if (record.abortTest() != 0) return true;
        Sleep(10);
    }
    return false;
}

int16_t ReadContinue(FormatRecord& record) {
    const char* wait = std::getenv("FIXTURE_WAIT_FOR_STOP");
    if (wait != nullptr && WaitForStop(record, wait)) return kUserCancelled;
    auto* row = static_cast<uint8_t*>(record.bufferServices->lock(rowBuffer, 1));
    if (row == nullptr) return -108;
    int16_t status = 0;
    for (int32_t r = 0; r < record.imageRows32 && status == 0; ++r) {
        if (record.abortTest() != 0) {
            status = kUserCancelled;
            break;
        }
        FillRow(row, r, record.imageColumns32, record.planeOrder);
        const int16_t area[4] = {static_cast<int16_t>(r), 0, static_cast<int16_t>(r + 1), record.imageColumns};
        std::memcpy(record.area16, area, sizeof area);
        record.pixelData = row;
        status = record.commitArea();
    }
    record.pixelData = nullptr;
    record.bufferServices->unlock(rowBuffer);
    return status;
}

void ReadFinish(FormatRecord& record) {
    if (rowBuffer != 0) record.bufferServices->free(rowBuffer);
    rowBuffer = 0;
}

// The status that FIXTURE_FAIL asks `selector` to answer, or 0.
int16_t RequestedFailure(int16_t selector) {
    const char* fail = std::getenv("FIXTURE_FAIL");
    if (fail == nullptr) return 0;
    char* rest = nullptr;
    const long failing = std::strtol(fail, &rest, 10);
    if (failing != selector || *rest != ':') return 0;
    return static_cast<int16_t>(std::strtol(rest + 1, nullptr, 10));
}

}  // namespace

extern "C" {

__declspec(dllexport) void HOSTCALL FixtureSetHandler(FixtureHandler next) { handler = next; }

__declspec(dllexport) void HOSTCALL ENTRYPOINT1(int16_t selector, void* record, intptr_t*, int16_t* result) {
    if (handler != nullptr) {
        handler(selector, record, result);
        return;
    }
    *result = RequestedFailure(selector);
    if (*result != 0) return;
    auto& format = *static_cast<FormatRecord*>(record);
    switch (selector) {
        case 2: *result = ReadStart(format); break;
        case 3: *result = ReadContinue(format); break;
        case 4: ReadFinish(format); break;
        default: break;
    }
}

}  // extern "C"
