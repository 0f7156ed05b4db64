// Loading the scene's diffuse maps through the file opener the plug-in gave
// the runtime. Each distinct file is opened once; one that cannot be opened
// or decoded leaves its materials with their own colour and is reported
// once through the message handler, by name.
#pragma once

#include <vector>

#include "platform/runtime/core/prepared_scene.h"
#include "platform/runtime/core/texture.h"
#include "protocol/runtime_instance.h"

namespace rt3d {

struct FileAccess {
    RuntimeFileOpener opener = nullptr;
    void* openerContext = nullptr;
    RuntimeMessageHandler messages = nullptr;
    void* messageContext = nullptr;
};

// Sets each material's `texture` to its decoded map in `textures`, or -1.
void LoadMaps(PreparedScene& scene, const FileAccess& access, std::vector<Texture>& textures);

}  // namespace rt3d
