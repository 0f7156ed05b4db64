#include "reader/obj_parser.h"

#include <cstdint>
#include <cstdio>

#include "reader/file_paths.h"
#include "reader/obj_chunks.h"
#include "reader/obj_statements.h"
#include "reader/scene_building.h"
#include "reader/text_scan.h"
#include "reader/worker_pool.h"
#include "scene/scene_lists.h"

namespace {

// The size of the stream in bytes, 0 when it cannot be told; -1 when the
// stream could not be set back to where it was.
int64_t StreamSize(std::FILE* stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(stream);
    if (std::fseek(stream, here, SEEK_SET) != 0) return -1;
    return size > 0 ? size : 0;
}

// The default material and the one mesh, in a fresh scene; null when memory
// runs out.
Mesh* PrepareOBJScene(Scene& scene) {
    Material* standard = FindOrAddMaterial(scene, kDefaultMaterialName);
    if (standard == nullptr) return nullptr;
    standard->diffuse = {1.0, 1.0, 1.0};
    Mesh* mesh = NewMesh("", 0, 0, 0, 0, 0, 0);
    if (mesh == nullptr) return nullptr;
    AppendToList(&scene.meshes, mesh);
    return mesh;
}

}  // namespace

bool ParseOBJStream(OBJParseContext& context, std::FILE* stream) {
    Mesh* mesh = PrepareOBJScene(*context.scene);
    if (mesh == nullptr) return false;
    const int64_t fileSize = StreamSize(stream);
    if (fileSize < 0) return false;
    const int threads = context.settings.threads > 0 ? context.settings.threads : ReaderThreads();
    if (context.settings.chunkSize > 0 || (threads > 1 && fileSize >= kChunkedFileSize)) {
        if (!ParseOBJChunks(context, stream, *mesh, fileSize, threads)) return false;
    } else {
        LineReader reader;
        if (!reader.Open(stream, context.settings.readBlockSize, kLineBufferSize)) return false;
        if (!ParseOBJLines(context, *mesh, reader, fileSize, nullptr)) return false;
        // A file that could not be read to its end is no scene.
        if (reader.ReadFailed()) return false;
    }
    mesh->noNormals = mesh->normalCount == 0 ? 1 : 0;
    return true;
}

bool ParseOBJFile(OBJParseContext& context) {
    std::FILE* stream = OpenTextFile(context.path);
    if (stream == nullptr) return false;
    const bool parsed = ParseOBJStream(context, stream);
    std::fclose(stream);
    return parsed;
}
