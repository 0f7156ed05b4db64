/*
 * Binds the entry's calls to this build's functions in one constant table, whose static storage
 * keeps the returned reference valid after the call.
 */
#include "descriptor/descriptor_writer.h"
#include "dialogs/dialogs.h"
#include "entry/collaborators.h"
#include "reader/obj_reader.h"
#include "render/renderer_context.h"

const Collaborators& ShippedCollaborators() {
    static constexpr Collaborators kShipped{
        .loadScene = LoadOBJScene,
        .writeSceneDescriptor = WriteSceneDescriptorAndRelease,
        .renderCommand = RenderCommand,
        .runSizeDialog = RunSizeDialog,
        .showAboutBox = ShowAboutBox,
    };
    return kShipped;
}
