// Random and mutated handles through fromHandle and ReadSceneDescriptor:
// nothing may crash, read out of bounds or leak, the reader must dispose of
// every reference it was handed and make no call the services call a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "descriptor/descriptor_reader.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"
#include "scene/alloc_block.h"
#include "scene/block_heap.h"

// Counts in a descriptor may ask for far more than a machine holds; above
// this a block is refused as if memory had run out, which the reader must
// survive.
void* AllocBlock(std::size_t size) {
    constexpr std::size_t kLargestBlock = std::size_t{64} << 20;
    if (size > kLargestBlock) return nullptr;
    return TakeHeapBlock(size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    standin::ResetDescriptorServices();
    const HostHandle handle = standin::NewHandle(static_cast<int32_t>(size));
    if (handle == nullptr) return 0;
    if (size > 0) std::memcpy(*handle, data, size);

    Scene* scene = nullptr;
    if (ReadSceneDescriptor(&standin::DescriptorServiceTable(), &standin::ListServiceTable(),
                            reinterpret_cast<HostHandle>(handle), &scene) != 0) {
        FreeScene(scene);
    }
    standin::DisposeHandle(handle);
    if (standin::LiveReferenceCount() != 0 || standin::DescriptorFaultCount() != 0) std::abort();
    return 0;
}
