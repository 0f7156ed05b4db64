// The host's 3D-layer record, as the host lays it out: when the host takes a
// document as a 3D layer, it puts this record's address into the format
// record's layer3D before read continue, and the plug-in lends it the scene
// descriptor here. The plug-in's offset view (host_record_fields.h) takes
// its places from this declaration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/host_handle.h"

struct Layer3DRecord {
    uint8_t reserved0[4];
    HostHandle sceneDescriptor;  // lent by the plug-in, disposed of by it at read finish
    uint8_t reserved8[4];
    int32_t reserved12;  // the host's; the plug-in zeroes it with every scene it lends
    uint8_t reserved16[4];
    int32_t reserved20;  // the host's; the plug-in zeroes it with every scene it lends
    uint8_t reserved24[1060];
    uint8_t sceneDelivered;  // set to 1 by the plug-in with the scene
    uint8_t reserved1085[3];
};
static_assert(offsetof(Layer3DRecord, sceneDescriptor) == 4);
static_assert(offsetof(Layer3DRecord, reserved12) == 12);
static_assert(offsetof(Layer3DRecord, reserved20) == 20);
static_assert(offsetof(Layer3DRecord, sceneDelivered) == 1084);
static_assert(sizeof(Layer3DRecord) == 1088);
