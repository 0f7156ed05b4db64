#include "threads/worker_pool.h"

#include <emmintrin.h>

#include <algorithm>
#include <utility>

namespace {

// Rounds of waiting on a word before the thread sleeps, about a twentieth
// of a millisecond: longer, the idle workers of a read take the cores that
// its calling thread and its busy workers want (natively on 15 threads a
// 1M-triangle file read in a median 51 ms after 2000 rounds, 55 after
// 20000), and a band drawn on 15 threads gained nothing by it.
constexpr int kSpins = 2000;
constexpr uint32_t kClosed = 0xFFFFFFFFu;

uint32_t RunOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }
uint32_t TaskOf(uint64_t state) { return static_cast<uint32_t>(state); }

}  // namespace

void WorkerPool::Signal::Raise(bool forAll) {
    value_.fetch_add(1);
    // A waiter that this does not see asleep looks at the word after it
    // counted itself, and sees the raise.
    if (sleepers_.load() == 0) return;
    LockHold hold(lock_);
    if (forAll) wake_.WakeAll();
    else wake_.WakeOne();
}

void WorkerPool::Signal::WaitWhile(uint32_t seen) {
    for (int round = 0; round < kSpins; ++round) {
        if (value_.load(std::memory_order_acquire) != seen) return;
        _mm_pause();
    }
    sleepers_.fetch_add(1);
    {
        LockHold hold(lock_);
        while (value_.load() == seen) wake_.Wait(lock_);
    }
    sleepers_.fetch_sub(1);
}

WorkerPool::WorkerPool(int threads, Frame frame) : frame_(frame), state_(kClosed) {
    const int workers = std::clamp(threads - 1, 0, kMostWorkers);
    while (workerCount_ < workers) {
        WorkerStart& start = starts_[workerCount_];
        start = WorkerStart{this, workerCount_ + 1};
        if (!StartThread(workers_[workerCount_], WorkerMain, &start)) break;
        ++workerCount_;
    }
}

WorkerPool::~WorkerPool() {
    EndWorkers();
    for (int i = 0; i < workerCount_; ++i) JoinThread(workers_[i]);
}

void WorkerPool::EndWorkers() {
    if (stopping_.exchange(true, std::memory_order_acq_rel)) return;
    news_.Raise(true);
}

void WorkerPool::WorkerMain(void* start) {
    const WorkerPool& pool = *static_cast<const WorkerStart*>(start)->pool;
    if (pool.frame_ != nullptr) pool.frame_(WorkerBody, start);
    else WorkerBody(start);
}

void WorkerPool::WorkerBody(void* start) {
    const WorkerStart& worker = *static_cast<const WorkerStart*>(start);
    worker.pool->WorkerLoop(worker.thread);
}

void WorkerPool::WorkerLoop(int thread) {
    for (;;) {
        // Whatever comes after this look raises the word again.
        const uint32_t seen = news_.Seen();
        if (stopping_.load(std::memory_order_acquire)) return;
        RunTasks(state_.load(std::memory_order_acquire), thread);
        if (PoolJob* job = TakeJob()) {
            job->run(job->argument);
            job->finished.store(1, std::memory_order_release);
            done_.Raise(false);
            continue;
        }
        news_.WaitWhile(seen);
    }
}

void WorkerPool::RunTask(uint32_t index, int thread) {
    try {
        call_.load(std::memory_order_acquire)(context_.load(std::memory_order_acquire), index, thread);
    } catch (...) {
        LockHold hold(failureLock_);
        if (!failure_) failure_ = std::current_exception();
    }
}

void WorkerPool::RunTasks(uint64_t state, int thread) {
    for (;;) {
        // A claim succeeds only while the Run it read is still open, so the
        // Run's call and context, read after it, are that Run's.
        const uint32_t count = count_.load(std::memory_order_acquire);
        if (TaskOf(state) >= count) return;
        if (!state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            if (TaskOf(state) == kClosed) return;
            continue;
        }
        RunTask(TaskOf(state), thread);
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.Raise(false);
        ++state;
    }
}

void WorkerPool::Dispatch(uint32_t count, Call call, void* context) {
    if (count == 0) return;
    if (workerCount_ == 0 || count == 1) {
        for (uint32_t i = 0; i < count; ++i) call(context, i, 0);
        return;
    }
    // The previous Run is closed: no claim on it can succeed any more.
    const uint32_t run = RunOf(state_.load(std::memory_order_acquire)) + 1;
    call_.store(call, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    count_.store(count, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    const uint64_t open = static_cast<uint64_t>(run) << 32;
    state_.store(open, std::memory_order_release);
    news_.Raise(true);
    RunTasks(open, 0);
    for (;;) {
        const uint32_t seen = done_.Seen();
        if (finished_.load(std::memory_order_acquire) == count) break;
        done_.WaitWhile(seen);
    }
    state_.store(open | kClosed, std::memory_order_release);
    std::exception_ptr failure;
    {
        LockHold hold(failureLock_);
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

PoolJob* WorkerPool::TakeJob() {
    if (head_.load(std::memory_order_acquire) == nullptr) return nullptr;
    LockHold hold(queueLock_);
    PoolJob* job = head_.load(std::memory_order_relaxed);
    if (job != nullptr) {
        head_.store(job->next, std::memory_order_relaxed);
        if (job->next == nullptr) tail_ = nullptr;
    }
    return job;
}

void WorkerPool::Submit(PoolJob& job) {
    job.finished.store(0, std::memory_order_relaxed);
    job.next = nullptr;
    if (workerCount_ == 0) {
        job.run(job.argument);
        job.finished.store(1, std::memory_order_relaxed);
        return;
    }
    {
        LockHold hold(queueLock_);
        if (tail_ != nullptr) tail_->next = &job;
        else head_.store(&job, std::memory_order_release);
        tail_ = &job;
    }
    news_.Raise(false);
}

void WorkerPool::Wait(PoolJob& job) {
    for (;;) {
        const uint32_t seen = done_.Seen();
        if (job.finished.load(std::memory_order_acquire) != 0) return;
        done_.WaitWhile(seen);
    }
}
