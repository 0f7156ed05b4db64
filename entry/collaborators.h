// What the entry and the read sequence call beyond the host: the OBJ
// reader, the descriptor writer, the renderer bridge and the dialogs. A
// module hands the table to every call of the entry (module_exports.cpp
// hands the shipped one); a test module hands one of doubles.
#pragma once

#include <cstdint>

#include "dialogs/dialogs.h"
#include "protocol/descriptor_services.h"
#include "protocol/host_handle.h"
#include "protocol/scene_records.h"
#include "render/renderer_context.h"

struct Collaborators {
    // A new scene owned by the caller (FreeScene), or null.
    Scene* (*loadScene)(const char16_t* path);
    // 1 with the handle at *where, or 0 with *where left 0. It takes the
    // scene and releases it, whatever the answer, leaving *scene null.
    int16_t (*writeSceneDescriptor)(const DescriptorService* descriptorService, const ListService* listService,
                                    Scene** scene, HostHandle* where);
    int16_t (*renderCommand)(int16_t command, RendererContext* context);
    bool (*runSizeDialog)(SizeDialogValues& values);
    void (*showAboutBox)(void* aboutRecord);
};

// The reader, the writer, the renderer bridge and the dialogs of this build.
const Collaborators& ShippedCollaborators();
