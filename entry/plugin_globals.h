// The plug-in's 64-byte block that the host keeps for it from the first call
// on and hands back through the data slot on every later call.
#pragma once

#include <cstdint>

#include "protocol/host_handle.h"

struct PluginGlobals {
    void* record;         // the host record of the current call
    int16_t result;       // status of the current call
    uint8_t* rowBuffer;   // the locked row buffer of the current read, or null
    BufferId bufferId;    // the host buffer behind rowBuffer, or 0
    uint8_t showDialog;   // whether the size step may show the image-size dialog
    int16_t rowsPerBand;  // rows handed to the renderer per band
    int32_t fileLength;   // length of the document file in bytes
};

inline constexpr int32_t kPluginGlobalsSize = 64;
static_assert(sizeof(PluginGlobals) <= kPluginGlobalsSize);
