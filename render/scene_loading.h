// Hands a rebuilt scene to the renderer's runtime instance: the instance is
// prepared, reads the scene in place through a stream whose content is the
// scene's address, and gets the fixed settings, the bridge's two handlers
// and the initial view.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"
#include "protocol/runtime_stream.h"
#include "render/renderer.h"

// Answers the renderer's sceneReady. The renderer is attached to the runtime
// whatever happens; an instance that could not read the scene is retired.
uint8_t LoadRendererScene(Renderer* renderer, void* sceneBlock, uint32_t blockSize, const char16_t* streamName,
                          int32_t width, int32_t height);

// The runtime's file opener (context: the renderer): reads the whole regular
// file of that UTF-16 name into a block the renderer keeps, and answers a
// stream over it carrying one reference for the caller, or null.
V4CRuntimeStream* HOSTCALL OpenFileForRuntime(const char16_t* fileName, void* context);

// The runtime's message handler (context: the renderer); nothing uses its texts.
void HOSTCALL TakeRuntimeMessage(const char16_t* text, void* context);
