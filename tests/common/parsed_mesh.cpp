/*
 * Builds a zero-filled triangle mesh whose blocks are all allocated on a short-lived thread.
 */
#include "tests/common/parsed_mesh.h"

#include <thread>

Mesh* ParsedTriangles(int32_t faceCount) {
    Mesh* mesh = nullptr;
    // The join ends the thread before the return, so the caller releases blocks whose allocating
    // thread is gone.
    std::thread([&] {
        mesh = static_cast<Mesh*>(AllocZeroed(sizeof(Mesh)));
        mesh->faceCount = faceCount;
        mesh->faces = static_cast<Face*>(AllocZeroed(faceCount * sizeof(Face)));
        for (int32_t i = 0; i < faceCount; ++i) {
            Face& face = mesh->faces[i];
            face.cornerCount = 3;
            for (int32_t** list : {&face.vertexIndices, &face.normalIndices, &face.uvIndices, &face.extraIndices}) {
                *list = static_cast<int32_t*>(AllocZeroed(3 * sizeof(int32_t)));
            }
        }
    }).join();
    return mesh;
}
