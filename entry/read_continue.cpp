#include <cstdint>
#include <cstring>
#include <exception>

#include "descriptor/held_services.h"
#include "entry/host_access.h"
#include "entry/module_state.h"
#include "entry/read_sequence.h"
#include "entry/row_loop.h"
#include "files/path_buffers.h"
#include "render/renderer_context.h"
#include "scene/scene.h"

namespace fr = format_record;

namespace {

// Copies the document's path out of the host's fileSpec record; false
// when there is none or it does not fit.
bool CopyDocumentPath(const RecordView& record, char16_t (&path)[kPathCapacity]) {
    void* fileRecord = record.Get<fr::fileSpec>();
    if (fileRecord == nullptr) return false;
    const char16_t* source = RecordView(fileRecord).Get<file_spec::path>();
    if (source == nullptr) return false;
    for (std::size_t i = 0; i < kPathCapacity; ++i) {
        path[i] = source[i];
        if (source[i] == u'\0') return true;
    }
    return false;
}

// The scene lives from the parse until the descriptor writer takes it.
struct SceneOwner {
    Scene* scene = nullptr;
    ~SceneOwner() { FreeScene(scene); }
};

// The descriptor handle is the plug-in's until it is lent to the host's
// 3D-layer record; on every other way out it is disposed of here.
struct DescriptorOwner {
    const HostAccess& host;
    HostHandle& handle;
    bool lent = false;
    ~DescriptorOwner() {
        if (!lent) host.DisposeHandle(handle);
    }
};

// A host ends a read that failed here without read finish, so a failed
// read continue leaves nothing for read finish to release: the row buffer
// goes, and a descriptor lent to the 3D-layer record is taken back. A
// read finish that comes all the same then finds neither.
class ReleaseOnFailure {
public:
    ReleaseOnFailure(PluginGlobals& globals, DescriptorOwner& descriptor, uintptr_t layer)
        : globals_(globals), descriptor_(descriptor), layer_(layer), exceptions_(std::uncaught_exceptions()) {}
    ~ReleaseOnFailure() {
        if (globals_.result == 0 && std::uncaught_exceptions() == exceptions_) return;
        ReleaseRowBuffer(globals_);
        if (!descriptor_.lent) return;
        const RecordView layerRecord(reinterpret_cast<void*>(layer_));
        layerRecord.Set<layer_record::sceneDescriptor>(nullptr);
        layerRecord.Set<layer_record::sceneDelivered>(0);
        descriptor_.lent = false;
    }
    ReleaseOnFailure(const ReleaseOnFailure&) = delete;
    ReleaseOnFailure& operator=(const ReleaseOnFailure&) = delete;

private:
    PluginGlobals& globals_;
    DescriptorOwner& descriptor_;
    uintptr_t layer_;
    int exceptions_;
};

// Reports how far the read has come; true when the user has asked to stop,
// which the result then says.
bool StoppedAt(const HostAccess& host, PluginGlobals& globals, int32_t done) {
    host.Progress(done);
    if (!host.StopRequested()) return false;
    globals.result = errUserCancelled;
    return true;
}

}  // namespace

void ReadContinue(PluginGlobals& globals, const Collaborators& collaborators) {
    const HostAccess host(globals);
    const RecordView& record = host.Record();
    const uintptr_t layer = record.Get<fr::layer3D>();

    RendererContext context;
    std::memset(&context, 0, sizeof context);
    DescriptorOwner descriptor{host, context.sceneDescriptor};
    const ReleaseOnFailure release(globals, descriptor, layer);

    if (StoppedAt(host, globals, 3)) return;

    char16_t path[kPathCapacity];
    if (!CopyDocumentPath(record, path)) {
        globals.result = errCannotRead;
        return;
    }

    HeldServices services(record.Get<fr::basicServices>(), Module().descriptorServices);
    SceneOwner owner;
    if (services.Complete()) owner.scene = collaborators.loadScene(path);

    if (StoppedAt(host, globals, 256)) return;

    const bool written = services.Complete() &&
                         collaborators.writeSceneDescriptor(services.Descriptor(), services.List(), &owner.scene,
                                                            &context.sceneDescriptor) != 0;

    if (StoppedAt(host, globals, 512)) return;
    services.Release();

    if (!written) {
        globals.result = errCannotRead;
        return;
    }

    descriptor.lent = layer != kNoLayer && layer != kLayerMarker;
    if (descriptor.lent) {
        const RecordView layerRecord(reinterpret_cast<void*>(layer));
        layerRecord.Set<layer_record::sceneDescriptor>(context.sceneDescriptor);
        layerRecord.Set<layer_record::reserved12>(0);
        layerRecord.Set<layer_record::reserved20>(0);
        layerRecord.Set<layer_record::sceneDelivered>(1);
    }

    if (record.Get<fr::renderPixels>() != 0 || !descriptor.lent) RunRowLoop(globals, context, collaborators.renderCommand);
    record.Set<fr::pixelData>(nullptr);
}
