// The bridge to the 3D runtime is not part of this build yet: command 100
// starts no renderer, which the read sequence reports as a failed read, and
// the other commands have nothing to act on.
#include "protocol/status.h"
#include "render/renderer_context.h"

int16_t RenderCommand(int16_t command, RendererContext*) {
    switch (command) {
        case kCreateRenderer:
        case kRenderBand:
        case kDestroyRenderer:
            return 0;
        default:
            return errBadParameters;
    }
}
