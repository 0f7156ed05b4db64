// Loading the scene's maps through the file opener the plug-in gave
// the runtime. Each name is opened once, and a file met under several names
// (the same bytes) is decoded once; one that cannot be opened or decoded
// (or would need too much memory to decode, or would take the scene's
// decoded maps past their budget) leaves its materials without it and is
// reported once through the message handler, by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/core/scene/prepared_scene.h"
#include "platform/runtime/core/texture/texture.h"
#include "protocol/runtime_instance.h"

namespace rt3d {

// The most bytes all of one scene's decoded maps may hold, their mip
// levels included: six 4096 x 4096 maps. The 32-bit host has 2 GiB of
// address space (4 GiB at best) for its document, the plug-in's scene, the
// picture and the runtime's sample buffers, and the decoder may need up to
// kDecodeBudget more for a moment while it reads a map.
inline constexpr int64_t kMapsBudget = int64_t{512} << 20;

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
