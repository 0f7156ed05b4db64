// The faces of a large mesh, cut into parts of whole faces that the threads
// of a pool work on: the two largest blocks a mesh sends ('facl', its face
// records, and 'faci', four indices a corner gathered from four small
// arrays a face) fill fresh memory, which costs a page fault a page. The
// threads end when the parts go.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "threads/worker_pool.h"

class FaceParts {
public:
    // Faces that the parts cover; a negative count or no faces as none.
    FaceParts(const Face* faces, int32_t count);

    // Corners of all the faces (a negative corner count as none).
    int64_t CornerTotal() const { return corners_; }

    // Writes the face records, count × kFaceRecordSize bytes.
    void EncodeRecords(unsigned char* out);

    // Writes four int32 values per corner, face by face: vertex, normal,
    // texture coordinate and extra index, 0 for an index array a face lacks.
    void GatherCorners(int32_t* out);

    // At most four threads, as the 32-bit reader takes: they share the
    // process's page faults, and the host's thread waits for them all.
    static constexpr int kMostParts = 4;

    struct Part {
        int32_t begin = 0;
        int32_t end = 0;
        int64_t firstCorner = 0;
    };

private:
    template <class Work>
    void OnEachPart(const Work& work);

    const Face* faces_;
    Part parts_[kMostParts];
    int partCount_ = 1;
    int64_t corners_ = 0;
    // One pool for both blocks: its threads start once a mesh.
    WorkerPool pool_;
};
