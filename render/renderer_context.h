// The record through which the read sequence's row loop drives the renderer
// bridge, and the bridge's one entry.
#pragma once

#include <cstdint>

#include "protocol/host_handle.h"

struct Renderer;

struct RendererContext {
    void* documentPath;  // the host's fileSpec record: its first member is the path
    HostHandle sceneDescriptor;
    void* hostServices;  // the host's service lookup
    void* sceneData;     // a block holding the address of the rebuilt scene
    int32_t sceneDataSize;
    uint8_t* bandPixels;
    int32_t bandStride;
    int32_t imageHeight;
    int32_t imageWidth;
    int32_t bandTop;
    int32_t bandLeft;
    int32_t bandBottom;  // exclusive
    int32_t bandRight;   // exclusive
    double renderParameter;
    Renderer* renderer;
};

enum RenderCommandCode : int16_t {
    kCreateRenderer = 100,
    kRenderBand = 101,
    kDestroyRenderer = 102,
};

// Command 100 leaves the renderer in context->renderer (null when it could
// not start), 101 renders the current band, 102 releases what 100 built.
int16_t RenderCommand(int16_t command, RendererContext* context);
