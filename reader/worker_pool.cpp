#include "reader/worker_pool.h"

#include <emmintrin.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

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
            std::lock_guard<std::mutex> hold(lock_);
            wake_.notify_one();
        }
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
            std::unique_lock<std::mutex> hold(lock_);
            wake_.wait(hold, [&] { return value_.load() != seen; });
        }
        sleepers_.fetch_sub(1);
    }

private:
    std::atomic<uint32_t> value_{0};
    std::atomic<int> sleepers_{0};
    std::mutex lock_;
    std::condition_variable wake_;
};

struct Pool {
    std::mutex lock;  // guards the queue and the count of workers
    PoolJob* head = nullptr;
    PoolJob* tail = nullptr;
    Signal queued;  // raised at each submit
    Signal finished;  // raised at the end of each job
    int workers = 0;
};

// Never destroyed: workers may still wait on it while the process ends.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

PoolJob* TakeJob(Pool& pool) {
    std::lock_guard<std::mutex> hold(pool.lock);
    PoolJob* job = pool.head;
    if (job != nullptr) {
        pool.head = job->next;
        if (pool.head == nullptr) pool.tail = nullptr;
    }
    return job;
}

void Work(Pool& pool) {
    for (;;) {
        const uint32_t seen = pool.queued.Seen();
        if (PoolJob* job = TakeJob(pool)) {
            job->run(job->argument);
            job->finished.store(1, std::memory_order_release);
            pool.finished.Raise();
            continue;
        }
        pool.queued.WaitWhile(seen);
    }
}

// The workers run the module's code for as long as the process lives, so
// the module must never be unloaded under them.
void KeepModuleLoaded() {
#ifdef _WIN32
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&KeepModuleLoaded), &module);
#endif
}

}  // namespace

int ReaderThreads() {
    if (const char* setting = std::getenv("OBJFMT_READER_THREADS")) {
        char* end = nullptr;
        const long threads = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && threads >= 1) return threads > kMostReaderThreads ? kMostReaderThreads : static_cast<int>(threads);
    }
#ifdef _WIN32
    // The Windows heap takes one allocation at a time, and a face costs four
    // of them: under Wine a read on two threads took 1.07 s against 0.79 s on
    // one, on fifteen 2.7 s. Threads are there for whoever asks for them.
    return 1;
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores > kMostReaderThreads ? kMostReaderThreads : cores);
#endif
}

int EnsureWorkers(int workers) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.workers == 0 && workers > 0) KeepModuleLoaded();
    while (pool.workers < workers) {
        try {
            std::thread(Work, std::ref(pool)).detach();
        } catch (const std::system_error&) {
            break;
        }
        ++pool.workers;
    }
    return pool.workers;
}

void SubmitJob(PoolJob& job) {
    Pool& pool = ThePool();
    job.finished.store(0, std::memory_order_relaxed);
    job.next = nullptr;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.tail != nullptr) pool.tail->next = &job;
        else pool.head = &job;
        pool.tail = &job;
    }
    pool.queued.Raise();
}

void WaitForJob(PoolJob& job) {
    Pool& pool = ThePool();
    for (;;) {
        const uint32_t seen = pool.finished.Seen();
        if (job.finished.load(std::memory_order_acquire) != 0) return;
        pool.finished.WaitWhile(seen);
    }
}
