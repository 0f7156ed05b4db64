// A mesh's corner indices as 'faci' carries them: four values per corner
// (vertex, normal, texture coordinate, extra), corner after corner, face
// after face. Each face's four lists are made where its values lie, so that
// they need no block of their own; the faces of a large mesh are shared
// among a pool's workers while the caller goes on.
#pragma once

#include <cstdint>

#include "scene/scene.h"
#include "threads/worker_pool.h"

class CornerSpread {
public:
    // Faces whose corners are negative in number or not all in the
    // `valueCount` values keep 0 corners and no lists; later faces still
    // take theirs. Every face's four list addresses are written, whatever
    // they held.
    CornerSpread(Face* faces, int32_t faceCount, int32_t* values, int32_t valueCount);
    // Waits for the workers.
    ~CornerSpread();
    CornerSpread(const CornerSpread&) = delete;
    CornerSpread& operator=(const CornerSpread&) = delete;

    // Reads the faces' corner counts to share the faces among `parts`
    // workers (at most kMostWorkers); on any thread, before Start.
    void Plan(int parts);
    // Hands the parts to the pool's workers (to the caller, when it has
    // none) and answers without waiting for them; false, with no part
    // started, when memory ran out for setting aside the corners of faces
    // of many corners.
    bool Start(WorkerPool& pool);
    // Answers once every face has its lists.
    void Wait();

private:
    struct Part {
        const CornerSpread* spread = nullptr;
        int32_t from = 0;  // faces [from, to)
        int32_t to = 0;
        int64_t start = 0;  // the first face's first value
        int32_t* aside = nullptr;
        PoolJob job;
    };
    static void RunPart(void* part) noexcept;
    void Spread(const Part& part) const;

    Face* faces_;
    int32_t faceCount_;
    int32_t* values_;
    int64_t valueCount_;
    int32_t mostCorners_ = 0;  // of the faces that may fit
    int parts_ = 0;
    Part part_[kMostWorkers];
    WorkerPool* pool_ = nullptr;
    void* aside_ = nullptr;
};
