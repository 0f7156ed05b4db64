/*
 * Gives each material the index of its decoded diffuse map, or -1. LoadMaps looks each map name up
 * in a table, and the first time a name turns up, Load opens the stream, reads it whole, decodes
 * it and appends the result. A failure is stored as -1 in the same table, so later materials
 * naming that file neither retry nor report again.
 */
#include "platform/runtime/core/map_loading.h"

#include <map>
#include <string>

namespace rt3d {
namespace {

// Larger files are not read: no map of a sensible size comes near it.
constexpr int64_t kMaxMapFileSize = 256 << 20;

// Releases the stream on each way out of Load, early failures included.
struct StreamReference {
    V4CRuntimeStream* stream;
    ~StreamReference() {
        if (stream != nullptr) stream->Release();
    }
};

// The size limit also keeps the narrowing to 32 bits lossless. An empty file or a short read
// counts as a failure.
bool ReadAll(V4CRuntimeStream& stream, std::vector<uint8_t>& bytes) {
    const int64_t size = stream.Size();
    if (size <= 0 || size > kMaxMapFileSize) return false;
    bytes.resize(static_cast<std::size_t>(size));
    return stream.Read(bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

void Tell(const FileAccess& access, const std::u16string& text) {
    if (access.messages != nullptr) access.messages(text.c_str(), access.messageContext);
}

// The decoded map's index in `textures`, or -1 after reporting why not.
int Load(const std::u16string& path, const FileAccess& access, std::vector<Texture>& textures) {
    StreamReference file{access.opener != nullptr ? access.opener(path.c_str(), access.openerContext) : nullptr};
    if (file.stream == nullptr) {
        Tell(access, u"The texture map " + path + u" could not be opened; its material keeps its colour.");
        return -1;
    }
    std::vector<uint8_t> bytes;
    Texture texture;
    if (!ReadAll(*file.stream, bytes) || !DecodeTexture(bytes.data(), bytes.size(), texture)) {
        Tell(access, u"The texture map " + path + u" could not be read as an image; its material keeps its colour.");
        return -1;
    }
    // Appended only once decoded, so a failed map takes up no index.
    textures.push_back(std::move(texture));
    return static_cast<int>(textures.size() - 1);
}

}  // namespace

void LoadMaps(PreparedScene& scene, const FileAccess& access, std::vector<Texture>& textures) {
    textures.clear();
    std::map<std::u16string, int> loaded;
    for (PreparedMaterial& m : scene.materials) {
        // The list was just cleared, so an index from an earlier load must not survive.
        m.texture = -1;
        if (m.diffuseMap.empty()) continue;
        auto found = loaded.find(m.diffuseMap);
        if (found == loaded.end()) found = loaded.emplace(m.diffuseMap, Load(m.diffuseMap, access, textures)).first;
        m.texture = found->second;
    }
}

}  // namespace rt3d
