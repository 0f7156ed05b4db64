// Worker threads owned by whoever runs the work: they start with the pool
// and have ended when it goes, so that no thread of a module runs past the
// read, or the runtime instance, that wanted it, and a host may free the
// module after any call. Making a thread costs about 1.5 ms under the 32-bit
// host's system, so an owner keeps one pool for all its work. The threads
// are the system's own (thread_layer.h); when the system gives fewer than
// asked for, the pool works with those it got.
//
// Two kinds of work, which idle workers take in this order:
// - Run(count, task) hands out tasks 0..count-1 to the owner and the
//   workers, each with the number of the thread running it (0 is the
//   owner), for scratch space of each thread's own. It answers once every
//   task has finished, without waiting for workers that took none: on a
//   busy machine a worker may not be scheduled for a while. A task that
//   throws (memory running out, most often) ends only itself; Run then
//   throws the first such exception on the owner, since thrown on a worker
//   it would end the host's process.
// - Submit(job) queues one job for a worker while the owner goes on, and
//   Wait(job) answers once it has run. Jobs are plain functions that
//   cannot throw.
// Without workers both run on the owner at once.
//
// Idle workers, and an owner waiting for its work, spin on an atomic word
// for a while before they sleep: the stages of one frame and the bands of
// one image follow each other within microseconds, and waking a sleeping
// thread costs far more. Under Wine a pool signalled through atomic words
// ran 1.0 to 1.5 times slower than natively, one waiting on conditions 1.1
// to 1.7 times.
//
// One thread owns the pool: it alone calls Run, Submit, Wait and EndWorkers,
// never from inside a task or a job, and waits for every job it submitted
// before the pool goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

#include "threads/thread_layer.h"

// The most workers a pool starts beside its owner. Each thread holds a
// stack and heap segments of its own: a read on 256 threads failed for
// memory in a 32-bit process of 2 GB under Wine, and in a 4 GB host it
// parsed a 1M-triangle file in 1.4 s against 0.8 s on 64 and 0.4 s on four.
inline constexpr int kMostWorkers = 64;

struct PoolJob {
    void (*run)(void* argument) noexcept = nullptr;
    void* argument = nullptr;
    std::atomic<uint32_t> finished{0};
    PoolJob* next = nullptr;  // the pool's queue
};

class WorkerPool {
public:
    // What each worker's whole life runs inside: it calls work(argument)
    // once, and may hold for the worker's tasks and jobs what they want of
    // their thread meanwhile.
    using Frame = void (*)(void (*work)(void*), void* argument);

    // `threads` counts the owner: 0 and 1 start no workers, and no more
    // than kMostWorkers start.
    explicit WorkerPool(int threads, Frame frame = nullptr);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads that run tasks, the owner included (at least 1).
    int Threads() const { return workerCount_ + 1; }

    template <typename Task>
    void Run(uint32_t count, Task&& task) {
        auto call = [](void* context, uint32_t index, int thread) { (*static_cast<Task*>(context))(index, thread); };
        Dispatch(count, call, &task);
    }

    // The job must stay where it is until Wait answers; once it has, it may
    // be submitted again.
    void Submit(PoolJob& job);
    void Wait(PoolJob& job);

    // Has the workers end without waiting for them, so that the owner's
    // last work (releasing what the tasks used) overlaps their ends; the
    // pool takes no work afterwards, and its destructor waits for them.
    void EndWorkers();

private:
    // A word that changes, and threads that wait until it does: they spin
    // on it first, and only then sleep. (Waiting on the atomic word itself
    // hangs in the 32-bit build's runtime library.)
    class Signal {
    public:
        uint32_t Seen() const { return value_.load(std::memory_order_acquire); }
        void Raise(bool forAll);
        // Answers once the word no longer holds `seen`.
        void WaitWhile(uint32_t seen);

    private:
        std::atomic<uint32_t> value_{0};
        std::atomic<int> sleepers_{0};
        ThreadLock lock_;
        ThreadCondition wake_;
    };
    // What a worker's thread starts with: the pool and the worker's number.
    struct WorkerStart {
        WorkerPool* pool = nullptr;
        int thread = 0;
    };
    using Call = void (*)(void* context, uint32_t index, int thread);

    void Dispatch(uint32_t count, Call call, void* context);
    // Runs tasks of the Run announced in `state` until none is left.
    void RunTasks(uint64_t state, int thread);
    void RunTask(uint32_t index, int thread);
    PoolJob* TakeJob();
    static void WorkerMain(void* start);
    static void WorkerBody(void* start);
    void WorkerLoop(int thread);

    Frame frame_;
    int workerCount_ = 0;
    WorkerStart starts_[kMostWorkers];
    ThreadRun workers_[kMostWorkers];
    // The current Run; written only while `state_` admits no claim.
    std::atomic<Call> call_{nullptr};
    std::atomic<void*> context_{nullptr};
    std::atomic<uint32_t> count_{0};
    // Run number in the high half, next task in the low half; a low half of
    // kClosed admits no claim.
    alignas(64) std::atomic<uint64_t> state_;
    alignas(64) std::atomic<uint32_t> finished_{0};
    ThreadLock queueLock_;  // guards the submitted jobs
    // Written under the lock, read without it to pass by an empty queue.
    std::atomic<PoolJob*> head_{nullptr};
    PoolJob* tail_ = nullptr;
    Signal news_;  // raised for each Run, each job and the end
    Signal done_;  // raised when the last task of a Run, or a job, ends
    std::atomic<bool> stopping_{false};
    ThreadLock failureLock_;
    std::exception_ptr failure_;  // the Run's first, under failureLock_
};
