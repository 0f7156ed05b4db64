#include "reader/obj_reader.h"

#include "reader/obj_parser.h"
#include "scene/scene.h"

Scene* LoadOBJScene(const char16_t* path, const OBJReadSettings& settings) {
    if (path == nullptr) return nullptr;
    auto* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    if (scene == nullptr) return nullptr;
    InitScene(scene);
    OBJParseContext context{scene, path, settings};
    if (!ParseOBJFile(context)) {
        FreeScene(scene);
        return nullptr;
    }
    return scene;
}

Scene* LoadOBJScene(const char16_t* path, std::size_t readBlockSize) {
    OBJReadSettings settings;
    settings.readBlockSize = readBlockSize;
    return LoadOBJScene(path, settings);
}

Scene* LoadOBJScene(const char16_t* path) { return LoadOBJScene(path, OBJReadSettings{}); }
