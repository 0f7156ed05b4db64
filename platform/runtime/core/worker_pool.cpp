/*
 * Shares the tasks of one job among the calling thread and its workers, through a 64-bit word that
 * packs a job number with the next task. Dispatch publishes a job's fields, opens it by storing
 * that word, claims tasks itself, waits for the finished count and closes the job. Workers loop on
 * the same word and claim by compare-exchange. One thread at a time may dispatch, since every job
 * reuses the same fields.
 */
#include "platform/runtime/core/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <emmintrin.h>

namespace rt3d {
namespace {

// Spins this long before sleeping: stages of one frame and the bands of one
// image follow each other within microseconds, and waking a sleeping thread
// costs far more.
constexpr int kSpins = 20000;
constexpr int kMaxThreads = 64;
constexpr uint32_t kClosed = 0xFFFFFFFFu;

void Pause() {
    _mm_pause();
}

uint32_t JobOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }
uint32_t TaskOf(uint64_t state) { return static_cast<uint32_t>(state); }

}  // namespace

WorkerPool::WorkerPool(int threads) {
    // Job 0, closed: it equals a new worker's seenJob, so workers wait until Dispatch opens job 1.
    state_.store(kClosed);
    const int extra = std::clamp(threads, 1, kMaxThreads) - 1;
    // Each thread holds a pointer into starts_, so the vector must not reallocate. With threads =
    // 4 there is room for 3 entries, numbered 1 to 3.
    starts_.reserve(static_cast<std::size_t>(extra));
    workers_.reserve(static_cast<std::size_t>(extra));
    for (int t = 1; t <= extra; ++t) {
        starts_.push_back(WorkerStart{this, t});
        ThreadRun run;
        if (!StartThread(run, WorkerMain, &starts_.back())) break;
        workers_.push_back(std::move(run));
    }
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_release);
    // Adding to the high half changes the job number and keeps the low half closed, so workers
    // wake but can claim nothing. stopping_ is set first, so whoever sees the new number also sees
    // the flag.
    state_.fetch_add(uint64_t{1} << 32, std::memory_order_acq_rel);
    Announce(started_);
    for (ThreadRun& w : workers_) JoinThread(w);
}

void WorkerPool::WorkerMain(void* start) {
    const WorkerStart& worker = *static_cast<const WorkerStart*>(start);
    worker.pool->WorkerLoop(worker.thread);
}

// Callers change the atomic a sleeper tests before calling this, and must not hold lock_.
void WorkerPool::Announce(ThreadCondition& changed) {
    // Taking the lock orders this against a sleeper's last look.
    { LockHold hold(lock_); }
    changed.WakeAll();
}

void WorkerPool::RunTask(uint32_t index, int thread) {
    try {
        call_.load(std::memory_order_acquire)(context_.load(std::memory_order_acquire), index, thread);
    } catch (...) {
        LockHold hold(lock_);
        if (!failure_) failure_ = std::current_exception();
    }
}

void WorkerPool::RunTasks(uint64_t state, int thread) {
    for (;;) {
        // A claim succeeds only while the job it read is still open, so the
        // job's call and context, read after it, are that job's.
        const uint32_t count = count_.load(std::memory_order_acquire);
        if (TaskOf(state) >= count) return;
        if (!state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            if (TaskOf(state) == kClosed) return;
            continue;
        }
        RunTask(TaskOf(state), thread);
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) Announce(done_);
        // If count_ already belongs to the next job, the stale job number makes the next exchange
        // fail and reload the word.
        ++state;
    }
}

void WorkerPool::Dispatch(uint32_t count, Call call, void* context) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (uint32_t i = 0; i < count; ++i) call(context, i, 0);
        return;
    }
    // The previous job is closed: no claim on it can succeed any more.
    const uint32_t job = JobOf(state_.load(std::memory_order_acquire)) + 1;
    call_.store(call, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    count_.store(count, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    const uint64_t open = static_cast<uint64_t>(job) << 32;
    // The release store publishes the four relaxed ones above, so it has to come last.
    state_.store(open, std::memory_order_release);
    Announce(started_);
    RunTasks(open, 0);
    for (int i = 0; i < kSpins && finished_.load(std::memory_order_acquire) != count; ++i) Pause();
    if (finished_.load(std::memory_order_acquire) != count) {
        LockHold hold(lock_);
        while (finished_.load(std::memory_order_acquire) != count) done_.Wait(lock_);
    }
    // Without closing, a finished job of 4 tasks would stay at task 4, and a late worker could
    // claim that once the next job stored a count of 10.
    state_.store((static_cast<uint64_t>(job) << 32) | kClosed, std::memory_order_release);
    std::exception_ptr failure;
    {
        LockHold hold(lock_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

void WorkerPool::WorkerLoop(int thread) {
    uint32_t seenJob = 0;
    for (;;) {
        uint64_t state = state_.load(std::memory_order_acquire);
        for (int i = 0; i < kSpins && JobOf(state) == seenJob; ++i) {
            Pause();
            state = state_.load(std::memory_order_acquire);
        }
        if (JobOf(state) == seenJob) {
            LockHold hold(lock_);
            while (JobOf(state_.load(std::memory_order_acquire)) == seenJob) started_.Wait(lock_);
            state = state_.load(std::memory_order_acquire);
        }
        if (stopping_.load(std::memory_order_acquire)) return;
        // Only a difference in number matters, so a worker that slept through job 3 can go
        // straight to job 4.
        seenJob = JobOf(state);
        RunTasks(state, thread);
    }
}

int ConfiguredThreads() {
    if (const char* text = std::getenv("RT3D_THREADS"); text != nullptr && *text != 0) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // "8" gives 8 and "500" gives 64, while "8x" and "-2" fall through to the processor count.
        if (*end == 0 && value >= 0) return static_cast<int>(std::min<long>(value, kMaxThreads));
    }
    return std::clamp(ProcessorCount(), 1, kMaxThreads);
}

}  // namespace rt3d
