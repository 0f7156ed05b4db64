// The faces of a large mesh, cut into parts of whole faces that the threads
// of a pool work on: the two largest blocks a mesh sends ('facl', its face
// records, and 'faci', four indices a corner gathered from four small
// arrays a face) fill fresh memory, which costs a page fault a page. The
// threads end when the parts go.
//
// The corners are gathered on the workers alone, while the calling thread
// hands the host the mesh's other arrays: the host copies each block into
// fresh memory of its own on that one thread, about 0.7 ms a megabyte under
// Wine, and the corners of a million triangles are ready before it is done
// with the positions, normals and texture coordinates. The faces' index
// arrays, four small blocks a face, are then released on the workers while
// the host copies the face blocks: on the calling thread their release took
// 30 to 40 ms of a million triangles.
#pragma once

#include <atomic>
#include <cstdint>

#include "scene/scene.h"
#include "threads/worker_pool.h"

class FaceParts {
public:
    // Faces that the parts cover; a negative count or no faces as none.
    FaceParts(const Face* faces, int32_t count);
    // Waits for the work still running.
    ~FaceParts();
    FaceParts(const FaceParts&) = delete;
    FaceParts& operator=(const FaceParts&) = delete;

    // Corners of all the faces (a negative corner count as none).
    int64_t CornerTotal() const { return corners_; }

    // Writes the face records, count × kFaceRecordSize bytes, on every
    // thread of the pool that is free, and answers when they are written.
    void EncodeRecords(unsigned char* out);

    // Starts writing four int32 values per corner into `out`, face by face:
    // vertex, normal, texture coordinate and extra index, 0 for an index
    // array a face lacks. It answers at once; `out` holds them once
    // FinishCorners has answered.
    void StartCorners(int32_t* out);
    void FinishCorners();

    // For an owner done with the faces' index arrays (their corners
    // gathered), whose mesh's faces are the ones the parts cover: starts
    // releasing each part's index arrays on a worker of its own. The faces
    // still name them, so nothing but their records may be read from then
    // on. Once FinishReleasing has answered, the mesh's face count is 0, so
    // that its arrays go (FreeMeshArrays) without the index arrays.
    void StartReleasing(Mesh& mesh);
    void FinishReleasing();

    // At most four parts, as the 32-bit reader takes threads: they share
    // the process's page faults.
    static constexpr int kMostParts = 4;

    struct Part {
        int32_t begin = 0;
        int32_t end = 0;
        int64_t firstCorner = 0;
    };

private:
    template <class Work>
    void OnEachPart(const Work& work);
    static void GatherPart(FaceParts& parts, const Part& part);

    using PartWork = void (*)(FaceParts& parts, const Part& part);
    struct PartJob {
        PoolJob job;
        FaceParts* parts = nullptr;
        int part = 0;
        PartWork work = nullptr;
    };
    void SubmitParts(PartJob (&jobs)[kMostParts], PartWork work);
    void WaitParts(PartJob (&jobs)[kMostParts]);
    static void ReleasePart(FaceParts& parts, const Part& part);

    const Face* faces_;
    Part parts_[kMostParts];
    int partCount_ = 1;
    int64_t corners_ = 0;
    int32_t* cornersOut_ = nullptr;
    PartJob cornerJobs_[kMostParts];
    bool gathering_ = false;
    Mesh* releasing_ = nullptr;
    // Parts whose index arrays are still to go.
    std::atomic<int> unreleased_{0};
    PartJob releaseJobs_[kMostParts];
    // One pool for all the work, with a worker for each part when there
    // are several: its threads start once a mesh.
    WorkerPool pool_;
};
