/*
 * Ends a read by releasing the row buffer, writing the size parameters and disposing of a
 * descriptor still held in the 3D-layer record.
 */
#include "entry/host_access.h"
#include "entry/read_sequence.h"
#include "entry/size_parameters.h"

namespace fr = format_record;

void ReleaseRowBuffer(PluginGlobals& globals) {
    // An id of 0 means no buffer is held, which makes a repeated call harmless.
    if (globals.bufferId == 0) return;
    const HostAccess host(globals);
    host.UnlockBuffer(globals.bufferId);
    host.FreeBuffer(globals.bufferId);
    globals.bufferId = 0;
    globals.rowBuffer = nullptr;
}

void ReadFinish(PluginGlobals& globals) {
    const HostAccess host(globals);
    const RecordView& record = host.Record();
    record.Set<fr::pixelData>(nullptr);
    ReleaseRowBuffer(globals);

    WriteSizeParameters(globals);

    const uintptr_t layer = record.Get<fr::layer3D>();
    // Neither value is an address, so both must be ruled out before the cast.
    if (layer == kNoLayer || layer == kLayerMarker) return;
    const RecordView layerRecord(reinterpret_cast<void*>(layer));
    if (const HostHandle descriptor = layerRecord.Get<layer_record::sceneDescriptor>()) {
        host.DisposeHandle(descriptor);
        // The handle is gone: leaving it in the record would invite a second disposal.
        layerRecord.Set<layer_record::sceneDescriptor>(nullptr);
    }
}
