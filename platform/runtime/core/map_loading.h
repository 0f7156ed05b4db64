// Loading the scene's maps through the file opener the plug-in gave
// the runtime. Each distinct file is opened once; one that cannot be opened
// or decoded (or would need too much memory to decode) leaves its materials
// without it and is reported once through the message handler, by name.
#pragma once

#include <string>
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

// Passes the text to the message handler, when there is one.
void Tell(const FileAccess& access, const std::u16string& text);

// Sets each map's `texture` to its decoded map in `textures`, or -1, and
// each material's `translucent`.
void LoadMaps(PreparedScene& scene, const FileAccess& access, std::vector<Texture>& textures);

// Sets the material's `translucent` from its opacity and its loaded maps.
void SetTranslucency(PreparedMaterial& material, const std::vector<Texture>& textures);

}  // namespace rt3d
