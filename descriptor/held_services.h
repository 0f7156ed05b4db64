// The host's descriptor and list services, held while a scene descriptor is
// written or read back. The read sequence and the renderer bridge each keep
// a pair of module-wide pointers of their own, null between their calls: a
// holder acquires, through the host's service lookup (the BasicServices
// record), each service that its pair does not hold yet, and releases what
// the pair holds, the descriptor service first, by the same name and
// version.
#pragma once

#include "protocol/descriptor_services.h"

struct HeldServicePointers {
    const DescriptorService* descriptorService = nullptr;
    const ListService* listService = nullptr;
};

class HeldServices {
public:
    // A null lookup acquires nothing.
    HeldServices(void* lookup, HeldServicePointers& held);
    ~HeldServices() { Release(); }
    HeldServices(const HeldServices&) = delete;
    HeldServices& operator=(const HeldServices&) = delete;

    // Both services are held: the writer and the reader need both.
    bool Complete() const { return held_.descriptorService != nullptr && held_.listService != nullptr; }
    const DescriptorService* Descriptor() const { return held_.descriptorService; }
    const ListService* List() const { return held_.listService; }

    void Release();

private:
    void* lookup_;
    HeldServicePointers& held_;
};
