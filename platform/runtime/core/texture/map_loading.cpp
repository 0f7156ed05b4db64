#include "platform/runtime/core/texture/map_loading.h"

#include <map>
#include <new>
#include <string>
#include <utility>

namespace rt3d {
namespace {

// Larger files are not read: no map of a sensible size comes near it.
constexpr int64_t kMaxMapFileSize = 256 << 20;

struct StreamReference {
    V4CRuntimeStream* stream;
    ~StreamReference() {
        if (stream != nullptr) stream->Release();
    }
};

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

// Says why the map is left out: `why` follows its name.
void LeaveOut(const FileAccess& access, const std::u16string& path, const std::u16string& why) {
    Tell(access, u"The texture map " + path + u" " + why + u"; its material keeps its colour.");
}

constexpr char16_t kNoRoom[] = u"did not fit in the memory left";
constexpr char16_t kNoImage[] = u"could not be read as an image";

// The file's bytes, or empty after reporting why not.
std::vector<uint8_t> Contents(const std::u16string& path, const FileAccess& access) {
    std::vector<uint8_t> bytes;
    StreamReference file{access.opener != nullptr ? access.opener(path.c_str(), access.openerContext) : nullptr};
    if (file.stream == nullptr) {
        LeaveOut(access, path, u"could not be opened");
        return bytes;
    }
    try {
        if (!ReadAll(*file.stream, bytes)) bytes.clear();
    } catch (const std::bad_alloc&) {
        bytes.clear();
        LeaveOut(access, path, kNoRoom);
        return bytes;
    }
    if (bytes.empty()) LeaveOut(access, path, kNoImage);
    return bytes;
}

int64_t KeptBytes(const Texture& texture) {
    int64_t bytes = 0;
    for (const MipLevel& level : texture.levels) bytes += static_cast<int64_t>(level.rgba.size());
    return bytes;
}

// What one scene's maps have taken so far.
class SceneMaps {
public:
    SceneMaps(const FileAccess& access, std::vector<Texture>& textures) : access_(access), textures_(textures) {}

    // The index in `textures` of the map the file holds, or -1 after
    // reporting why not. Bytes already decoded under another name give
    // that map again, with nothing said: what was said was said once.
    int Load(const std::u16string& path) {
        const std::vector<uint8_t> bytes = Contents(path, access_);
        if (bytes.empty()) return -1;
        const Digest digest = DigestOf(bytes);
        const auto found = decoded_.find(digest);
        if (found != decoded_.end()) return found->second;
        const int texture = Decode(path, bytes);
        decoded_.emplace(digest, texture);
        return texture;
    }

private:
    // Files are told apart by their size and a 64-bit FNV-1a hash of their
    // bytes rather than by the bytes themselves, which could hold as much
    // of the 32-bit address space as the decoded maps: two different files
    // alike in both are not met by chance, and one made to be would only
    // show one of its maps in place of the other.
    using Digest = std::pair<std::size_t, uint64_t>;
    static Digest DigestOf(const std::vector<uint8_t>& bytes) {
        uint64_t hash = 14695981039346656037u;
        for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211u;
        return {bytes.size(), hash};
    }

    int Decode(const std::u16string& path, const std::vector<uint8_t>& bytes) {
        Texture texture;
        DecodeResult result;
        try {
            result = DecodeTexture(bytes.data(), bytes.size(), texture);
        } catch (const std::bad_alloc&) {
            LeaveOut(access_, path, kNoRoom);
            return -1;
        }
        if (result == DecodeResult::tooLarge) {
            LeaveOut(access_, path, u"is larger than " + Decimal(kMaxDecodedSide) + u" texels a side");
            return -1;
        }
        if (result == DecodeResult::overBudget) {
            LeaveOut(access_, path, u"would need more than " + Decimal(kDecodeBudget >> 20) + u" MiB to decode");
            return -1;
        }
        if (result != DecodeResult::decoded) {
            LeaveOut(access_, path, kNoImage);
            return -1;
        }
        const int64_t kept = KeptBytes(texture);
        if (kept > kMapsBudget - kept_) {
            LeaveOut(access_, path, u"would take the scene's maps past " + Decimal(kMapsBudget >> 20) + u" MiB");
            return -1;
        }
        kept_ += kept;
        textures_.push_back(std::move(texture));
        return static_cast<int>(textures_.size() - 1);
    }

    const FileAccess& access_;
    std::vector<Texture>& textures_;
    std::map<Digest, int> decoded_;
    int64_t kept_ = 0;
};

}  // namespace

void Tell(const FileAccess& access, const std::u16string& text) {
    if (access.messages != nullptr) access.messages(text.c_str(), access.messageContext);
}

void LoadMaps(PreparedScene& scene, const FileAccess& access, std::vector<Texture>& textures) {
    textures.clear();
    SceneMaps maps(access, textures);
    std::map<std::u16string, int> loaded;
    for (PreparedMaterial& m : scene.materials) {
        for (MapReference& map : m.maps) {
            map.texture = -1;
            if (map.path.empty()) continue;
            auto found = loaded.find(map.path);
            if (found == loaded.end()) found = loaded.emplace(map.path, maps.Load(map.path)).first;
            map.texture = found->second;
        }
        SetTranslucency(m, textures);
    }
}

void SetTranslucency(PreparedMaterial& m, const std::vector<Texture>& textures) {
    const int diffuse = m.maps[kDiffuseMap].texture;
    m.translucent = m.opacity < 1 || m.maps[kOpacityMap].texture >= 0 ||
                    (diffuse >= 0 && textures[static_cast<std::size_t>(diffuse)].translucent);
}

}  // namespace rt3d
