/*
 * Renders the document band by band and hands the host one row at a time. RunRowLoop fills the
 * renderer context from the format record, gets a pixel buffer, starts the renderer, and then
 * alternates between rendering a band and committing its rows. The bands share the same memory, so
 * the rows of one must be handed over before the next is rendered. Buffer and renderer are tied to
 * local objects, which release them on early exits too.
 */
#include "entry/row_loop.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "entry/host_access.h"
#include "protocol/status.h"

namespace fr = format_record;

namespace {

// A row buffer of the read's own, for a host that wants rows but let read
// start obtain none (it gave no 3D-layer record and asked for no pixels).
class BandBuffer {
public:
    BandBuffer(const HostAccess& host, PluginGlobals& globals, bool needed) : host_(host) {
        if (!needed) return;
        // A buffer from read start is borrowed: id_ stays 0, so the destructor leaves it to its
        // owner.
        if (globals.rowBuffer != nullptr) {
            pixels_ = globals.rowBuffer;
            return;
        }
        const int64_t size = int64_t(std::max<int16_t>(globals.rowsPerBand, 0)) *
                             std::max(host.Record().Get<fr::rowStride>(), 0);
        // With 1024 rows a band, a stride of 2097152 bytes gives 2147483648, one more than the
        // 32-bit size can carry.
        if (size <= 0 || size > std::numeric_limits<int32_t>::max()) {
            status_ = errOutOfMemory;
            return;
        }
        status_ = host.AllocateBuffer(static_cast<int32_t>(size), &id_);
        if (status_ == 0 && id_ != 0) pixels_ = host.LockBuffer(id_);
        // Covers a failed lock as well as an allocation that reports success without an id, so
        // null pixels come with an error status whenever a buffer was needed.
        if (pixels_ == nullptr && status_ == 0) status_ = errOutOfMemory;
    }
    ~BandBuffer() {
        if (id_ == 0) return;
        if (pixels_ != nullptr) host_.UnlockBuffer(id_);
        host_.FreeBuffer(id_);
    }
    BandBuffer(const BandBuffer&) = delete;
    BandBuffer& operator=(const BandBuffer&) = delete;

    uint8_t* Pixels() const { return pixels_; }
    int16_t Status() const { return status_; }

private:
    const HostAccess& host_;
    uint8_t* pixels_ = nullptr;
    BufferId id_ = 0;
    int16_t status_ = 0;
};

// Every exit after command 100, an exception included, issues command 102.
using RenderCommandProc = int16_t (*)(int16_t command, RendererContext* context);

class RendererLifetime {
public:
    RendererLifetime(RendererContext& context, RenderCommandProc renderCommand)
        : context_(context), renderCommand_(renderCommand) {
        renderCommand_(kCreateRenderer, &context_);
    }
    ~RendererLifetime() { renderCommand_(kDestroyRenderer, &context_); }
    RendererLifetime(const RendererLifetime&) = delete;
    RendererLifetime& operator=(const RendererLifetime&) = delete;

    // Success is judged by the renderer pointer in the context, not by the command's return value,
    // so that pointer must be null before command 100.
    bool Started() const { return context_.renderer != nullptr; }

private:
    RendererContext& context_;
    RenderCommandProc renderCommand_;
};

// The area is one row high with exclusive ends: row 5 of a 640-column image gives 5, 0, 6, 640.
// The 32-bit form is used only when the host both has the wide area and has turned it on.
void HandOverRow(const RecordView& record, int32_t row, int32_t columns) {
    if (record.Get<fr::wideAreaHost>() != 0 && record.Get<fr::wideAreaOn>() != 0) {
        record.Set<fr::area32>(Rect32{row, 0, row + 1, columns});
    } else {
        record.Set<fr::area16>(Rect16{static_cast<int16_t>(row), 0, static_cast<int16_t>(row + 1),
                                      static_cast<int16_t>(columns)});
    }
}

}  // namespace

void RunRowLoop(PluginGlobals& globals, RendererContext& context, RenderCommandProc renderCommand) {
    const HostAccess host(globals);
    const RecordView& record = host.Record();
    const int32_t rows = record.Get<fr::imageRows>();
    const int32_t columns = record.Get<fr::imageColumns>();
    const int32_t rowStride = record.Get<fr::rowStride>();

    context.documentPath = record.Get<fr::fileSpec>();
    context.hostServices = record.Get<fr::basicServices>();
    context.sceneData = nullptr;
    context.renderParameter = 0.0;
    context.imageWidth = columns;
    context.imageHeight = rows;

    const bool hasRows = rows > 0 && columns > 0;
    const BandBuffer buffer(host, globals, hasRows);
    if (hasRows && buffer.Pixels() == nullptr) {
        globals.result = buffer.Status();
        return;
    }

    // Declared after the buffer and so destroyed before it: the renderer is gone by the time its
    // pixel memory is freed.
    const RendererLifetime lifetime(context, renderCommand);
    if (!lifetime.Started()) {
        globals.result = errCannotRead;
        return;
    }

    // A document without rows or columns has nothing to hand over; a negative
    // height would otherwise never reach its end.
    for (int32_t top = 0; hasRows && top < rows;) {
        // 2500 rows at 1024 a band give bands of 1024, 1024 and 452.
        const int32_t bandRows = std::min<int32_t>(rows - top, globals.rowsPerBand);
        // A band height of 0 or less would never move top forward, and the loop would not end.
        if (bandRows <= 0) break;
        if (host.StopRequested()) {
            globals.result = errUserCancelled;
            return;
        }
        context.bandPixels = buffer.Pixels();
        context.bandTop = top;
        context.bandLeft = 0;
        context.bandBottom = top + bandRows;
        context.bandRight = columns;
        context.bandStride = rowStride;
        renderCommand(kRenderBand, &context);

        for (int32_t i = 0; i < bandRows; ++i) {
            // The area and the pixel pointer must both describe this row before CommitArea, which
            // takes no arguments.
            HandOverRow(record, top + i, columns);
            // The offset counts from the start of the band, not of the document, because the
            // buffer holds just one band.
            record.Set<fr::pixelData>(buffer.Pixels() + int64_t(i) * rowStride);
            globals.result = host.CommitArea();
        }
        top += bandRows;
    }
}
