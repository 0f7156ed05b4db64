/*
 * Walks the materials and turns each map path into an index into the texture list, or -1 when
 * opening, reading or decoding it failed. A table keyed by path keeps the outcome, failures
 * included, so a path named by ten materials costs one attempt and at most one message. A texture
 * is decoded into a local and joins the list only on success. A material's translucency is settled
 * right after its own maps, since it reads their indices.
 */
#include "platform/runtime/core/map_loading.h"

#include <map>
#include <new>
#include <string>

namespace rt3d {
namespace {

// Larger files are not read: no map of a sensible size comes near it.
constexpr int64_t kMaxMapFileSize = 256 << 20;

// Releases the stream on each way out of Load, the early returns and the caught bad_alloc
// included.
struct StreamReference {
    V4CRuntimeStream* stream;
    ~StreamReference() {
        if (stream != nullptr) stream->Release();
    }
};

// A short read counts as a failure, so the decoder does not see a buffer with an unfilled tail.
// The size limit of 2^28 also keeps the casts to 32 bits exact.
bool ReadAll(V4CRuntimeStream& stream, std::vector<uint8_t>& bytes) {
    const int64_t size = stream.Size();
    if (size <= 0 || size > kMaxMapFileSize) return false;
    bytes.resize(static_cast<std::size_t>(size));
    return stream.Read(bytes.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

std::u16string Decimal(int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The decoded map's index in `textures`, or -1 after reporting why not.
int Load(const std::u16string& path, const FileAccess& access, std::vector<Texture>& textures) {
    StreamReference file{access.opener != nullptr ? access.opener(path.c_str(), access.openerContext) : nullptr};
    if (file.stream == nullptr) {
        Tell(access, u"The texture map " + path + u" could not be opened; its material keeps its colour.");
        return -1;
    }
    Texture texture;
    // Stays so when ReadAll fails, so an empty, oversized or cut-off file ends in the same message
    // as one that is no image.
    DecodeResult result = DecodeResult::notAnImage;
    try {
        std::vector<uint8_t> bytes;
        if (ReadAll(*file.stream, bytes)) result = DecodeTexture(bytes.data(), bytes.size(), texture);
    } catch (const std::bad_alloc&) {
        Tell(access, u"The texture map " + path + u" did not fit in the memory left; its material keeps its colour.");
        return -1;
    }
    if (result == DecodeResult::tooLarge) {
        Tell(access, u"The texture map " + path + u" is larger than " + Decimal(kMaxDecodedSide) +
                         u" texels a side; its material keeps its colour.");
        return -1;
    }
    if (result == DecodeResult::overBudget) {
        Tell(access, u"The texture map " + path + u" would need more than " + Decimal(kDecodeBudget >> 20) +
                         u" MiB to decode; its material keeps its colour.");
        return -1;
    }
    if (result != DecodeResult::decoded) {
        Tell(access, u"The texture map " + path + u" could not be read as an image; its material keeps its colour.");
        return -1;
    }
    textures.push_back(std::move(texture));
    return static_cast<int>(textures.size() - 1);
}

}  // namespace

void Tell(const FileAccess& access, const std::u16string& text) {
    if (access.messages != nullptr) access.messages(text.c_str(), access.messageContext);
}

void LoadMaps(PreparedScene& scene, const FileAccess& access, std::vector<Texture>& textures) {
    textures.clear();
    std::map<std::u16string, int> loaded;
    for (PreparedMaterial& m : scene.materials) {
        for (MapReference& map : m.maps) {
            map.texture = -1;
            if (map.path.empty()) continue;
            auto found = loaded.find(map.path);
            if (found == loaded.end()) found = loaded.emplace(map.path, Load(map.path, access, textures)).first;
            map.texture = found->second;
        }
        SetTranslucency(m, textures);
    }
}

void SetTranslucency(PreparedMaterial& m, const std::vector<Texture>& textures) {
    // An opacity map counts by merely being loaded, a diffuse map only when its texture is itself
    // marked translucent. The index is tested before it is used, as -1 means no texture.
    const int diffuse = m.maps[kDiffuseMap].texture;
    m.translucent = m.opacity < 1 || m.maps[kOpacityMap].texture >= 0 ||
                    (diffuse >= 0 && textures[static_cast<std::size_t>(diffuse)].translucent);
}

}  // namespace rt3d
