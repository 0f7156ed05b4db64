// A plug-in for host-session tests: at read continue it acquires both
// descriptor services through basicServices, builds a one-mesh scene
// descriptor, lends it to the 3D-layer record and releases the services; at
// read finish it disposes of the lent handle. ScenePluginLeaks makes the
// next opens leave the top-level descriptor undisposed, as a faulty writer
// would.
#include <cstdint>

#include "protocol/descriptor_services.h"
#include "protocol/format_record.h"
#include "protocol/layer3d_record.h"

namespace {

bool leaks = false;

void ReadContinue(FormatRecord& record) {
    const void* descriptorTable = nullptr;
    const void* listTable = nullptr;
    record.basicServices->acquire(kDescriptorServiceName, kDescriptorServiceVersion, &descriptorTable);
    record.basicServices->acquire(kListServiceName, kListServiceVersion, &listTable);
    const auto& ds = *static_cast<const DescriptorService*>(descriptorTable);
    const auto& ls = *static_cast<const ListService*>(listTable);

    DescriptorRef top = 0;
    ds.newDescriptor(&top);
    ListRef meshes = 0;
    ls.newList(&meshes);
    DescriptorRef mesh = 0;
    ds.newDescriptor(&mesh);
    const double vertices[6] = {0, 0, 0, 1, 1, 1};
    ds.setData(mesh, "verl"_fcc, sizeof vertices, vertices);
    ls.appendObject(meshes, "msho"_fcc, mesh);
    ds.setList(top, "mshl"_fcc, meshes);
    HostHandle handle = nullptr;
    ds.toHandle(top, &handle);
    if (!leaks) ds.disposeDescriptor(top);

    record.basicServices->release(kDescriptorServiceName, kDescriptorServiceVersion);
    record.basicServices->release(kListServiceName, kListServiceVersion);
    if (record.layer3D > 1) {
        auto* layer = reinterpret_cast<Layer3DRecord*>(record.layer3D);
        layer->sceneDescriptor = reinterpret_cast<HostHandle>(handle);
        layer->sceneDelivered = 1;
    }
}

void ReadFinish(FormatRecord& record) {
    if (record.layer3D <= 1) return;
    auto* layer = reinterpret_cast<Layer3DRecord*>(record.layer3D);
    record.handleServices->disposeHandle(layer->sceneDescriptor);
}

}  // namespace

extern "C" __declspec(dllexport) void HOSTCALL ScenePluginLeaks(int leak) { leaks = leak != 0; }

extern "C" __declspec(dllexport) void HOSTCALL ENTRYPOINT1(int16_t selector, void* record, intptr_t*, int16_t* result) {
    *result = 0;
    auto& format = *static_cast<FormatRecord*>(record);
    if (selector == 2) {
        format.imageColumns = 1;
        format.imageRows = 1;
        format.layer3D = 1;
    }
    if (selector == 3) ReadContinue(format);
    if (selector == 4) ReadFinish(format);
}
