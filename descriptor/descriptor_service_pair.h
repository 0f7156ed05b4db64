// The host's two descriptor service tables, as the writer and the reader
// pass them on together.
#pragma once

#include "protocol/descriptor_services.h"

struct DescriptorServices {
    const DescriptorService& descriptors;
    const ListService& lists;
};
