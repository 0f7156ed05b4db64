// A pool of drawing threads that lives as long as its renderer: creating a
// thread costs about 1.5 ms under Wine, so threads are made once per
// renderer, and they have ended when the pool is destroyed, so that the
// library that holds their code may be freed after its last instance. They
// are the system's own (threads/thread_layer.h), not the toolchain thread
// library's, which would keep state behind when the library is freed. When
// the system gives fewer threads than asked for, the pool works with those
// it got.
//
// Run() hands out task numbers 0..count-1 to the calling thread and the
// workers until all are done; each task also gets the number of the thread
// running it (0 is the caller), for per-thread scratch space. A pool of 0 or
// 1 threads runs everything inline on the caller.
//
// A job is announced through one atomic word (job number and next task);
// idle workers spin on it for a while before they sleep on a condition
// variable. Run() returns once every task has finished, without waiting
// for workers that took none: on a busy machine a worker may not be
// scheduled for a while, and a stage must not wait for it.
//
// A task that throws (memory running out, most often) ends only its own
// task: the job still runs to its end, and Run() then throws the first such
// exception on the caller, where the runtime's operations catch it. Thrown
// on a worker, it would end the host's process.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "threads/thread_layer.h"

namespace rt3d {

class WorkerPool {
public:
    // `threads` counts the caller; 0 and 1 make no threads.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that run tasks, the caller included (at least 1).
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    template <typename Task>
    void Run(uint32_t count, Task&& task) {
        auto call = [](void* context, uint32_t index, int thread) { (*static_cast<Task*>(context))(index, thread); };
        Dispatch(count, call, &task);
    }

private:
    using Call = void (*)(void* context, uint32_t index, int thread);
    void Dispatch(uint32_t count, Call call, void* context);
    // Runs tasks of the job announced in `state` until none is left.
    void RunTasks(uint64_t state, int thread);
    // What a worker's thread starts with: the pool and the worker's number.
    struct WorkerStart {
        WorkerPool* pool;
        int thread;
    };
    static void WorkerMain(void* start);
    void WorkerLoop(int thread);
    void Announce(ThreadCondition& changed);
    void RunTask(uint32_t index, int thread);

    std::vector<WorkerStart> starts_;  // never reallocated once threads run
    std::vector<ThreadRun> workers_;
    // The current job; written only while `state_` admits no claim.
    std::atomic<Call> call_{nullptr};
    std::atomic<void*> context_{nullptr};
    std::atomic<uint32_t> count_{0};
    // Job number in the high half, next task in the low half; a low half of
    // kClosed admits no claim.
    alignas(64) std::atomic<uint64_t> state_{0};
    alignas(64) std::atomic<uint32_t> finished_{0};
    std::atomic<bool> stopping_{false};
    ThreadLock lock_;
    ThreadCondition started_, done_;
    std::exception_ptr failure_;  // the job's first, under lock_
};

// The thread count the environment asks for: RT3D_THREADS when it is set to
// a number (0 meaning inline), otherwise one per core.
int ConfiguredThreads();

}  // namespace rt3d
