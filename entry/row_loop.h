// Drives the renderer band by band and hands each row of the band to the
// host without copying: pixelData points into the band buffer.
#pragma once

#include <cstdint>

#include "entry/plugin_globals.h"
#include "render/renderer_context.h"

// The context already holds the descriptor handle; the rest is filled here.
// renderCommand is the renderer bridge's one entry (RenderCommand).
void RunRowLoop(PluginGlobals& globals, RendererContext& context,
                int16_t (*renderCommand)(int16_t command, RendererContext* context));
