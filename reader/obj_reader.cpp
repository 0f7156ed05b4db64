/*
 * Each overload fills in more settings and calls the next, down to the one that allocates a scene,
 * parses into it, and returns it complete or frees it and returns null.
 */
#include "reader/obj_reader.h"

#include "reader/obj_parser.h"
#include "scene/scene.h"

Scene* LoadOBJScene(const char16_t* path, const OBJParseContext& settings) {
    if (path == nullptr) return nullptr;
    auto* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    if (scene == nullptr) return nullptr;
    InitScene(scene);
    // Copied because the settings are const and their own scene and path must give way.
    OBJParseContext context = settings;
    context.scene = scene;
    context.path = path;
    if (!ParseOBJFile(context)) {
        FreeScene(scene);
        return nullptr;
    }
    return scene;
}

Scene* LoadOBJScene(const char16_t* path, std::size_t readBlockSize) {
    // Threads stay 0, so large files may still be read in chunks.
    const OBJParseContext settings{nullptr, path, readBlockSize};
    return LoadOBJScene(path, settings);
}

Scene* LoadOBJScene(const char16_t* path) { return LoadOBJScene(path, kReadBlockSize); }
