/*
 * Settles the document before any row is read: file length, colour layout, size and row stride.
 * The size comes from the host's request, then from the stored parameter block, then from the size
 * step; a read that renders pixels fixes it at 1024 by 1024 instead and obtains the row buffer
 * that the row loop later fills. The size lambdas share one block pointer, and errors go to
 * globals.result.
 */
#include <cstdint>

#include "entry/host_access.h"
#include "entry/read_sequence.h"
#include "entry/size_parameters.h"
#include "protocol/support_library.h"

namespace fr = format_record;
namespace sp = size_parameters;

namespace {

constexpr int16_t kRgbColorMode = 3;
constexpr int32_t kResolution72 = 0x00480000;  // 72.0 in 16.16 fixed point
constexpr int16_t kRowsPerBand = 1024;
constexpr int32_t kRenderedSide = 1024;
constexpr int32_t kRenderedRowStride = kRenderedSide * 4;
// 1024 rows of 4096 bytes make 4194304 bytes, exactly one full band.
constexpr int32_t kRowBufferSize = kRenderedSide * kRenderedRowStride;

void DescribeDocument(const RecordView& record) {
    record.Set<fr::colorMode>(kRgbColorMode);
    record.Set<fr::bitDepth>(8);
    record.Set<fr::planeCount>(4);
    record.Set<fr::resolutionH>(kResolution72);
    record.Set<fr::resolutionV>(kResolution72);
    record.Set<fr::firstPlane>(0);
    record.Set<fr::lastPlane>(3);
    // The four one-byte samples of a pixel lie side by side, so columns are 4 bytes apart and
    // planes 1.
    record.Set<fr::columnStride>(4);
    record.Set<fr::planeStride>(1);
    record.Set<fr::planeOrder>(PlaneOrder{{2, 1, 0, 3}});
}

// Four bytes a pixel; widths come unchecked from scripts, so the product
// wraps as the host's 32-bit field would rather than overflowing.
int32_t RowStrideFor(int32_t width) { return static_cast<int32_t>(static_cast<uint32_t>(width) * 4u); }

}  // namespace

void ReadStart(PluginGlobals& globals, const Collaborators& collaborators) {
    const HostAccess host(globals);
    const RecordView& record = host.Record();

    if (record.Get<fr::parameterHandle>() == nullptr && CreateSizeParameters(globals) != 0) return;

    const int32_t fileRef = record.Get<fr::fileRef>();
    // Moves to the end of the file, so that the position read next is its length.
    SetFPos(fileRef, 2, 0);
    int32_t length = 0;
    globals.result = GetFPos(fileRef, &length);
    globals.fileLength = length;

    DescribeDocument(record);
    globals.rowsPerBand = kRowsPerBand;
    host.Progress(0);

    void* block = SizeParametersBlock(globals);
    auto width = [&] { return block == nullptr ? 0 : RecordView(block).Get<sp::width>(); };
    auto height = [&] { return block == nullptr ? 0 : RecordView(block).Get<sp::height>(); };
    auto setSize = [&](int32_t w, int32_t h) {
        if (block == nullptr) return;
        RecordView(block).Set<sp::width>(w);
        RecordView(block).Set<sp::height>(h);
    };
    const int32_t requestedColumns = record.Get<fr::requestedColumns>();
    const int32_t requestedRows = record.Get<fr::requestedRows>();
    // Each side is settled by itself: a request of 800 columns and 0 rows over a stored 600 by 400
    // gives 800 by 400.
    setSize(requestedColumns > 0 ? requestedColumns : width(), requestedRows > 0 ? requestedRows : height());

    if (record.Get<fr::renderPixels>() == 0) {
        if (width() == 0 || height() == 0) {
            ChooseDocumentSize(globals, collaborators.runSizeDialog);
            // The lambdas capture the pointer by reference, so looking it up again makes them read
            // the size from the current block.
            block = SizeParametersBlock(globals);
        }
        if (globals.result != 0) return;
        record.Set<fr::rowStride>(RowStrideFor(width()));
    } else {
        setSize(kRenderedSide, kRenderedSide);
        record.Set<fr::rowStride>(kRenderedRowStride);
        globals.result = host.AllocateBuffer(kRowBufferSize, &globals.bufferId);
    }

    host.Progress(2);
    // The buffer is not locked until further down, so a stop here has to free it but not unlock
    // it.
    if (host.StopRequested()) {
        globals.result = errUserCancelled;
        if (globals.bufferId != 0) {
            host.FreeBuffer(globals.bufferId);
            globals.bufferId = 0;
        }
        return;
    }

    // The row loop reads these 16-bit fields; a side of 30000 still fits, as their limit is 32767.
    record.Set<fr::imageColumns>(static_cast<int16_t>(width()));
    record.Set<fr::imageRows>(static_cast<int16_t>(height()));
    record.Set<fr::imageColumns32>(width());
    record.Set<fr::imageRows32>(height());
    record.Set<fr::pixelData>(nullptr);

    if (globals.bufferId != 0) {
        if (globals.result == 0) {
            globals.rowBuffer = host.LockBuffer(globals.bufferId);
            // A buffer that cannot be locked has no rows to render into.
            if (globals.rowBuffer == nullptr) globals.result = errOutOfMemory;
        }
        // Reached when allocation failed yet left an id, or when locking failed. Clearing the id
        // keeps ReleaseRowBuffer from freeing the buffer again.
        if (globals.result != 0) {
            host.FreeBuffer(globals.bufferId);
            globals.bufferId = 0;
        }
    }
    // Read continue and read finish take this marker as "no layer record" if it is still there
    // when they run.
    record.Set<fr::layer3D>(kLayerMarker);
}
