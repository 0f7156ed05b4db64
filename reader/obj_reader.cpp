#include "reader/obj_reader.h"

#include <cstdint>
#include <cstdio>

#include "files/whole_file.h"
#include "reader/obj_chunks.h"
#include "reader/obj_statements.h"
#include "reader/reader_threads.h"
#include "reader/scene_building.h"
#include "reader/text_scan.h"
#include "scene/alloc_block_heap.h"
#include "scene/scene.h"
#include "scene/scene_lists.h"

namespace {

// The default material and the one mesh, in a fresh scene; null when memory
// runs out.
Mesh* PrepareOBJScene(OBJParseContext& context) {
    Scene& scene = *context.scene;
    Material* standard = FindOrAddMaterial(scene, context.materials, kDefaultMaterialName);
    if (standard == nullptr) return nullptr;
    standard->diffuse = {1.0, 1.0, 1.0};
    Mesh* mesh = NewMesh("", 0, 0, 0, 0, 0, 0);
    if (mesh == nullptr) return nullptr;
    AppendToList(&scene.meshes, mesh);
    return mesh;
}

// Fills the context's scene from the model's stream, line by line or in
// chunks on several threads when the file is large; false on failure, when
// the scene may hold part of the file.
bool ParseOBJStream(OBJParseContext& context, std::FILE* stream) {
    // A file read line by line takes every block of its faces here.
    const ThreadReadHeap heap;
    Mesh* mesh = PrepareOBJScene(context);
    if (mesh == nullptr) return false;
    const int64_t fileSize = StreamSize(stream);
    if (fileSize < 0) return false;
    const int threads = context.settings.threads > 0 ? context.settings.threads : ReaderThreads();
    bool normalGiven = false;
    if (context.settings.chunkSize > 0 || (threads > 1 && fileSize >= kChunkedFileSize)) {
        if (!ParseOBJChunks(context, stream, *mesh, fileSize, threads, normalGiven)) return false;
    } else {
        LineReader reader;
        if (!reader.Open(stream, context.settings.readBlockSize, kLineBufferSize)) return false;
        if (!ParseOBJLines(context, *mesh, reader, fileSize, nullptr, normalGiven)) return false;
        // A file that could not be read to its end is no scene.
        if (reader.ReadFailed()) return false;
    }
    // Normals that no face names would all shade with the one at index 0,
    // as a face without normal indices stores it: they are computed
    // instead. A file that gives some faces normals keeps them all.
    const bool facesNameNone = mesh->faceCount > 0 && !normalGiven;
    mesh->noNormals = mesh->normalCount == 0 || facesNameNone ? 1 : 0;
    return true;
}

}  // namespace

Scene* LoadOBJScene(const char16_t* path, const OBJReadSettings& settings) {
    if (path == nullptr) return nullptr;
    std::FILE* stream = settings.files.open(settings.files.context, path);
    if (stream == nullptr) return nullptr;
    auto* scene = static_cast<Scene*>(AllocZeroed(sizeof(Scene)));
    bool parsed = false;
    if (scene != nullptr) {
        InitScene(scene);
        OBJParseContext context{scene, path, settings};
        parsed = ParseOBJStream(context, stream);
    }
    std::fclose(stream);
    if (parsed) return scene;
    if (scene != nullptr) FreeScene(scene);
    return nullptr;
}

Scene* LoadOBJScene(const char16_t* path, std::size_t readBlockSize) {
    OBJReadSettings settings;
    settings.readBlockSize = readBlockSize;
    return LoadOBJScene(path, settings);
}

Scene* LoadOBJScene(const char16_t* path) { return LoadOBJScene(path, OBJReadSettings{}); }
