// Drives the renderer band by band and hands each row of the band to the
// host without copying: pixelData points into the band buffer.
#pragma once

#include "host/plugin_globals.h"
#include "render/renderer_context.h"

// The context already holds the descriptor handle; the rest is filled here.
void RunRowLoop(PluginGlobals& globals, RendererContext& context);
