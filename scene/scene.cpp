#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "scene/alloc_block.h"
#include "scene/block_heap.h"
#include "scene/scene_lists.h"

void* AllocZeroed(std::size_t size) {
    void* block = AllocBlock(size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

Scene* InitScene(Scene* scene) {
    // The ambient level was once a single-precision 0.1; its widened value
    // is what stored files and the runtime have always seen.
    const double ambient = static_cast<double>(0.1f);
    // The widened value is about 0.10000000149, so it does not compare equal to the double 0.1.
    scene->globalAmbient = {ambient, ambient, ambient};
    scene->globalUnit = 1.0;
    scene->globalName[0] = '\0';
    scene->globalStart = 0;
    scene->globalFrames = 0;
    scene->globalFps = 30.0;
    return scene;
}

void FreeFaceIndices(Face& face) {
    ReleaseBlock(face.vertexIndices);
    ReleaseBlock(face.normalIndices);
    ReleaseBlock(face.uvIndices);
    ReleaseBlock(face.extraIndices);
}

// A mesh read back from a descriptor keeps its faces' index lists in its
// faces block, behind the records: a million faces are then one block, not
// four million. A list inside that block is no block of its own; one
// outside it is.
void ReleaseFaceLists(const Face* faces, int32_t begin, int32_t end) {
    const auto start = reinterpret_cast<uintptr_t>(faces);
    const uintptr_t blockEnd = start + BlockBytes(faces);
    for (int32_t i = begin; i < end; ++i) {
        const Face& face = faces[i];
        for (int32_t* list : {face.vertexIndices, face.normalIndices, face.uvIndices, face.extraIndices}) {
            const auto at = reinterpret_cast<uintptr_t>(list);
            if (at < start || at >= blockEnd) ReleaseBlock(list);
        }
    }
}

void FreeMeshArrays(Mesh& mesh) {
    ReleaseBlock(mesh.vertices);
    ReleaseBlock(mesh.normals);
    if (mesh.faces != nullptr) ReleaseFaceLists(mesh.faces, 0, mesh.faceCount);
    ReleaseBlock(mesh.faces);
    ReleaseBlock(mesh.uvs);
    ReleaseBlock(mesh.vertexNormals);
    ReleaseBlock(mesh.lineColors);
    ReleaseBlock(mesh.lineFlags);
    ReleaseBlock(mesh.lineMaterials);
}

namespace {

void FreeTrackList(AnimTrack** head) {
    for (AnimTrack* track = *head; track != nullptr; track = track->next) {
        ReleaseBlock(track->keys);
    }
    FreeList(head);
}

}  // namespace

void FreeScene(Scene* scene) {
    if (scene == nullptr) return;
    // The parse's blocks lie in pages of reading threads that have ended.
    // Taken over first, they are released as this thread's own rather than
    // handed to the ended threads' pages one by one; given back to the
    // system after, they do not stay in the open's memory beside what it
    // takes next. A parsed million faces: 34 ms under Wine, against 57 ms
    // with only the giving back.
    CollectHeap();
    FreeList(&scene->lights);
    FreeList(&scene->cameras);
    for (Mesh* mesh = scene->meshes; mesh != nullptr; mesh = mesh->next) {
        FreeMeshArrays(*mesh);
    }
    FreeList(&scene->meshes);
    for (AnimNode* node = scene->animNodes; node != nullptr; node = node->next) {
        for (AnimTrack** list : {&node->positionTrack, &node->rotationTrack, &node->scaleTrack,
                                 &node->rollTrack, &node->fovTrack, &node->hotspotTrack,
                                 &node->colorTrack, &node->falloffTrack, &node->hideTrack,
                                 &node->morphTrack}) {
            FreeTrackList(list);
        }
    }
    FreeList(&scene->animNodes);
    FreeList(&scene->materials);  // texts and map slots live inside the record
    ReleaseBlock(scene);
    CollectHeap();
}
