// What both fuzz targets share: the input as a stream, a fresh scene, and
// the checks that any scene the reader builds must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/obj_parse_context.h"
#include "scene/scene.h"

// The bytes as a read-only stream; null for no bytes (fmemopen refuses
// a size of 0).
inline std::FILE* OpenBytes(const uint8_t* data, std::size_t size) {
    return size == 0 ? nullptr : fmemopen(const_cast<uint8_t*>(data), size, "r");
}

// Maps that an input names are looked for in a folder that is not there,
// so that no input reaches a file of the machine.
inline constexpr char16_t kFuzzModelPath[] = u"/nonexistent-objfmt-fuzz/input.obj";

inline OBJReadSettings FuzzSettings(const uint8_t* data, std::size_t size) {
    // Small blocks put lines across refills; the size is chosen by the input.
    const std::size_t block = size > 0 ? 1 + data[size - 1] % 97 : 1;
    OBJReadSettings settings;
    settings.readBlockSize = block;
    return settings;
}

inline OBJParseContext FuzzContext(Scene* scene, const uint8_t* data, std::size_t size) {
    return OBJParseContext{scene, kFuzzModelPath, FuzzSettings(data, size)};
}

inline Scene* NewFuzzScene() { return InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene)))); }

inline void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken scene: %s\n", what);
        std::abort();
    }
}

inline void CheckScene(const Scene& scene) {
    int32_t materials = 0;
    for (const Material* m = scene.materials; m != nullptr; m = m->next, ++materials) {
        Check(std::memchr(m->name, 0, sizeof m->name) != nullptr, "material name unterminated");
        for (const TextureMap& map : m->maps) {
            Check(std::memchr(map.fileName, 0, sizeof map.fileName) != nullptr, "map file name unterminated");
        }
    }
    for (const Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next) {
        Check((mesh->vertexCount > 0) == (mesh->vertices != nullptr), "positions");
        Check((mesh->uvCount > 0) == (mesh->uvs != nullptr), "texture coordinates");
        Check((mesh->normalCount > 0) == (mesh->normals != nullptr), "normals");
        Check((mesh->faceCount > 0) == (mesh->faces != nullptr), "faces");
        // Normals that no face names are computed too.
        Check(mesh->noNormals == 1 || mesh->normalCount > 0, "noNormals");
        Check(mesh->faceCount > 0 || mesh->noNormals == (mesh->normalCount == 0 ? 1 : 0), "noNormals without faces");
        for (int32_t i = 0; i < mesh->faceCount; ++i) {
            const Face& face = mesh->faces[i];
            Check(face.cornerCount >= 0, "corner count");
            Check(face.materialIndex >= 0 && face.materialIndex < materials, "material index");
            // Every index is read, so that the sanitizer sees each list whole.
            volatile uint32_t sum = 0;
            for (int32_t c = 0; c < face.cornerCount; ++c) {
                sum = sum + static_cast<uint32_t>(face.vertexIndices[c]) + static_cast<uint32_t>(face.uvIndices[c]) +
                      static_cast<uint32_t>(face.normalIndices[c]);
                Check(face.extraIndices[c] == 0, "extra index");
            }
        }
    }
}
