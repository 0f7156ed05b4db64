// The three commands of a renderer lifetime, behind RenderCommand.
#pragma once

#include "render/renderer_context.h"

// Command 100: rebuilds the scene from the context's descriptor, makes the
// renderer and has the runtime read the scene. Leaves no renderer when the
// document's path is missing or too long, or the scene cannot be rebuilt.
void CreateRenderer(RendererContext* context);
// Command 101: renders the context's band, through the runtime when it has
// read the scene, else as the fallback pattern.
void RenderBand(RendererContext* context);
// Command 102: releases what command 100 built.
void DestroyRenderer(RendererContext* context);

// Every byte of each of the band's rows 0 except every fourth, 255: in the
// document's four bytes per pixel, a first channel full and the rest empty.
void FillFallbackPattern(uint8_t* pixels, int32_t rows, int32_t stride);
