#include "reader/obj_parser.h"

#include <cstdint>
#include <cstdio>

#include "files/regular_file.h"
#include "files/whole_file.h"
#include "reader/file_paths.h"
#include "reader/obj_chunks.h"
#include "reader/obj_statements.h"
#include "reader/scene_building.h"
#include "reader/text_scan.h"
#include "reader/worker_pool.h"
#include "scene/alloc_block_heap.h"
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

}  // namespace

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

bool ParseOBJFile(OBJParseContext& context) {
    std::FILE* stream = OpenRegularFile(context.path, FileMode::text);
    if (stream == nullptr) return false;
    const bool parsed = ParseOBJStream(context, stream);
    std::fclose(stream);
    return parsed;
}
