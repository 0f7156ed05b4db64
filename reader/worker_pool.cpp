#include "reader/worker_pool.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "scene/alloc_block_heap.h"
#include "threads/thread_layer.h"

namespace {

// Rounds of waiting on a word before the thread sleeps: about a tenth of a
// millisecond, longer than a chunk takes to hand over while a file is read.
constexpr int kSpinRounds = 2000;

// A word that is raised, and threads that wait until it changes: they spin
// on it first, and only then sleep. (Waiting on the atomic word itself hangs
// in the 32-bit build's runtime library.)
class Signal {
public:
    uint32_t Seen() const { return value_.load(); }
    void Raise() {
        value_.fetch_add(1);
        if (sleepers_.load() > 0) {
            LockHold hold(lock_);
            wake_.WakeOne();
        }
    }
    void RaiseForAll() {
        value_.fetch_add(1);
        LockHold hold(lock_);
        wake_.WakeAll();
    }
    // Answers once the word no longer holds `seen`.
    void WaitWhile(uint32_t seen) {
        for (int round = 0; round < kSpinRounds; ++round) {
            if (value_.load(std::memory_order_acquire) != seen) return;
            _mm_pause();
        }
        // A raiser that saw no sleeper raised before the count went up, so
        // the test below sees its value.
        sleepers_.fetch_add(1);
        {
            LockHold hold(lock_);
            while (value_.load() == seen) wake_.Wait(lock_);
        }
        sleepers_.fetch_sub(1);
    }

private:
    std::atomic<uint32_t> value_{0};
    std::atomic<int> sleepers_{0};
    ThreadLock lock_;
    ThreadCondition wake_;
};

struct Pool {
    ThreadLock lock;  // guards the queue
    PoolJob* head = nullptr;
    PoolJob* tail = nullptr;
    Signal queued;  // raised at each submit, and for all when the workers end
    Signal finished;  // raised at the end of each job
    std::atomic<bool> ending{false};
    ThreadRun workers[kMostReaderThreads];
};

Pool gPool;

PoolJob* TakeJob(Pool& pool) {
    LockHold hold(pool.lock);
    PoolJob* job = pool.head;
    if (job != nullptr) {
        pool.head = job->next;
        if (pool.head == nullptr) pool.tail = nullptr;
    }
    return job;
}

void Work(void* argument) {
    // The blocks of the worker's faces come from a heap of its own; those
    // the scene keeps outlive it.
    const ThreadReadHeap heap;
    Pool& pool = *static_cast<Pool*>(argument);
    for (;;) {
        const uint32_t seen = pool.queued.Seen();
        if (PoolJob* job = TakeJob(pool)) {
            job->run(job->argument);
            job->finished.store(1, std::memory_order_release);
            pool.finished.Raise();
            continue;
        }
        if (pool.ending.load()) return;
        pool.queued.WaitWhile(seen);
    }
}

}  // namespace

int ReaderThreads() {
    if (const char* setting = std::getenv("OBJFMT_READER_THREADS")) {
        char* end = nullptr;
        const long threads = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && threads >= 1) {
            return static_cast<int>(std::min<long>(threads, std::numeric_limits<int>::max()));
        }
    }
#ifdef _WIN32
    // Past a few threads the 32-bit build's parse gets no faster and its
    // peak memory grows with each thread's heap: under Wine on 15 cores
    // that other work kept busy, a 1M-triangle parse took a median 406 ms
    // on four threads, 453 on six and 448 on fifteen (seven opens each;
    // 436 against 454 MB at the peak), and 580 on one.
    constexpr int kMostDefaultThreads = 4;
    return std::min(ProcessorCount(), kMostDefaultThreads);
#else
    return ProcessorCount();
#endif
}

ReadWorkers::ReadWorkers(int workers) {
    // The one place that holds the cap: a read takes its thread count from
    // the workers it has, and sizes what it tracks for each by the cap.
    if (workers > kMostReaderThreads) workers = kMostReaderThreads;
    while (count_ < workers && StartThread(gPool.workers[count_], Work, &gPool)) ++count_;
}

ReadWorkers::~ReadWorkers() {
    if (count_ == 0) return;
    gPool.ending.store(true);
    gPool.queued.RaiseForAll();
    for (int i = 0; i < count_; ++i) JoinThread(gPool.workers[i]);
    gPool.ending.store(false);
}

void SubmitJob(PoolJob& job) {
    job.finished.store(0, std::memory_order_relaxed);
    job.next = nullptr;
    {
        LockHold hold(gPool.lock);
        if (gPool.tail != nullptr) gPool.tail->next = &job;
        else gPool.head = &job;
        gPool.tail = &job;
    }
    gPool.queued.Raise();
}

void WaitForJob(PoolJob& job) {
    for (;;) {
        const uint32_t seen = gPool.finished.Seen();
        if (job.finished.load(std::memory_order_acquire) != 0) return;
        gPool.finished.WaitWhile(seen);
    }
}
