#include "reader/mtl_parser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "reader/file_paths.h"
#include "reader/map_options.h"
#include "reader/number_scan.h"
#include "reader/scene_building.h"
#include "reader/text_fit.h"
#include "scene/growable_array.h"

namespace {

// The materials that a "d" line of this library gave a dissolve: where both
// stand, the "d" decides, in whichever order they come. A lone "Tr" is the
// transparency, as most readers take it, but no exporter that writes it
// alone means a material that cannot be seen: some write "Tr 1" on opaque
// ones, reading it as a dissolve, so 1 or more reads as opaque.
class DissolvedMaterials {
public:
    bool Contains(int32_t index) const { return index < flags_.Count() && flags_.Items()[index] != 0; }
    // Flags by the material's index, so that a library of many materials
    // costs the same for its last "d" as for its first.
    bool Add(int32_t index) {
        GrowableArray<uint8_t> flags = flags_.Grow();
        while (flags_.Count() <= index) {
            if (!flags.Append(0)) return false;
        }
        flags_.Items()[index] = 1;
        return true;
    }

private:
    OwnedArray<uint8_t> flags_;
};

struct MTLParse {
    MTLParse(OBJParseContext& c, std::string_view f)
        : scene(*c.scene), names(c.materials), objPath(c.path), folder(f) {}

    Scene& scene;
    MaterialNames& names;
    const char16_t* objPath;
    std::string_view folder;  // the library's, as the OBJ file names it
    Material* current = nullptr;
    int32_t currentIndex = -1;
    DissolvedMaterials dissolved;
};

void ReadColor(Text& line, Rgb& color) {
    double c[3] = {color.red, color.green, color.blue};
    ScanNumbers(line, c, 3);
    color = {c[0], c[1], c[2]};
}

// A map statement's file name into its slot, as the runtime will find the
// file; options before and among the words are dropped. Without a file
// name the slot stays as it was.
void ReadMap(const MTLParse& p, Text& line, TextureMap& map, bool enable) {
    Text fileName;
    if (!ExtractMapFileName(line, fileName)) return;
    char found[kMapFileNameSize];
    const std::string_view name = ResolveMapName(p.objPath, p.folder, fileName.view(), found);
    FitText(map.fileName, sizeof map.fileName, name.data(), name.size());
    if (enable) {
        map.mapFlags = 0;
        map.strength = 1.0;
    }
}

struct MapKey {
    std::string_view key;
    int slot;
    bool enable;  // the opacity map keeps its flags and strength
};

// The lower-case spellings are the ones most exporters write.
constexpr MapKey kMapKeys[] = {
    {"map_Kd", kMapDiffuse, true},  {"map_Bump", kMapBump, true},  {"map_bump", kMapBump, true},
    {"bump", kMapBump, true},       {"map_Ks", kMapSpecular, true}, {"map_Ka", kMapAmbient, true},
    {"map_D", kMapOpacity, false},  {"map_d", kMapOpacity, false},
};

// A value for the current material. False only when memory runs out.
bool ReadValue(MTLParse& p, const Text& key, Text& line) {
    Material& m = *p.current;
    Text word;
    if (IsKeyword(key, "Kd")) {
        ReadColor(line, m.diffuse);
    } else if (IsKeyword(key, "Ka")) {
        ReadColor(line, m.ambient);
    } else if (IsKeyword(key, "Ks")) {
        ReadColor(line, m.specular);
    } else if (IsKeyword(key, "d")) {
        double v;
        if (NextWord(word, line) && ScanDouble(word, v)) {
            m.transparency = 1.0 - v;
            return p.dissolved.Add(p.currentIndex);
        }
    } else if (IsKeyword(key, "Tr")) {
        double v;
        if (NextWord(word, line) && ScanDouble(word, v) && !p.dissolved.Contains(p.currentIndex)) {
            m.transparency = v >= 1.0 ? 0.0 : v;
        }
    } else if (IsKeyword(key, "illum")) {
        int32_t model;
        if (NextWord(word, line) && ScanInt(word, model) && model == 1) {
            m.shininess = 0.0;
            m.shininess2 = 0.0;
        }
    } else if (IsKeyword(key, "Ns")) {
        double v;
        if (NextWord(word, line) && m.shininess > 0.001 && ScanDouble(word, v)) {
            // The logarithm of 0 is no value a renderer can use: no highlight.
            m.shininess2 = v == 0.0 ? 0.0 : std::log(std::fabs(v)) / 10.0;
        }
    } else {
        for (const MapKey& map : kMapKeys) {
            if (IsKeyword(key, map.key)) {
                ReadMap(p, line, m.maps[map.slot], map.enable);
                break;
            }
        }
    }
    return true;
}

// False only when memory runs out.
bool ReadStatement(MTLParse& p, Text& line) {
    Text key;
    if (!NextWord(key, line)) return true;
    if (IsKeyword(key, "newmtl")) {
        Text name;
        if (!NextWord(name, line)) return true;  // the current material goes on
        p.current = FindOrAddMaterial(p.scene, p.names, name.begin);
        if (p.current == nullptr) return false;
        p.currentIndex = MaterialIndex(p.scene, p.names, name.begin);
        return p.currentIndex >= 0;
    }
    if (p.current == nullptr) return true;
    return ReadValue(p, key, line);
}

}  // namespace

bool ParseMTLStream(OBJParseContext& context, std::FILE* stream, std::string_view folder) {
    LineReader reader;
    if (!reader.Open(stream, context.settings.readBlockSize, kLineBufferSize)) return false;
    MTLParse parse(context, folder);
    while (!reader.AtEnd()) {
        // Whole, however long, as the OBJ parser reads its lines.
        Text line;
        if (!ReadWholeLine(reader, line) || !ReadStatement(parse, line)) return false;
    }
    return true;
}
