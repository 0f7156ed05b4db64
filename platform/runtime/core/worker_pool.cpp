#include "platform/runtime/core/worker_pool.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt3d {
namespace {

// Spins this long before sleeping: stages of one frame follow each other
// within microseconds, and waking a sleeping thread costs far more.
constexpr int kSpins = 20000;
constexpr int kMaxThreads = 64;

void Pause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

void WorkerPool::AwaitChange(const std::atomic<uint32_t>& value, uint32_t seen, std::condition_variable& changed) {
    for (int i = 0; i < kSpins; ++i) {
        if (value.load(std::memory_order_acquire) != seen) return;
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed.wait(lock, [&] { return value.load(std::memory_order_acquire) != seen; });
}

void WorkerPool::Announce(std::condition_variable& changed) {
    // Taking the lock orders this against a sleeper's last look at the value.
    { std::lock_guard<std::mutex> lock(mutex_); }
    changed.notify_all();
}

WorkerPool::WorkerPool(int threads) {
    const int extra = std::clamp(threads, 1, kMaxThreads) - 1;
    workers_.reserve(static_cast<std::size_t>(extra));
    for (int t = 1; t <= extra; ++t) workers_.emplace_back([this, t] { WorkerLoop(t); });
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    Announce(started_);
    for (auto& w : workers_) w.join();
}

void WorkerPool::RunTasks(int thread) {
    for (;;) {
        const uint32_t index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count_) return;
        call_(context_, index, thread);
    }
}

void WorkerPool::Dispatch(uint32_t count, Call call, void* context) {
    if (count == 0) return;
    if (workers_.empty() || count == 1) {
        for (uint32_t i = 0; i < count; ++i) call(context, i, 0);
        return;
    }
    call_ = call;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(static_cast<uint32_t>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    Announce(started_);
    RunTasks(0);
    for (uint32_t left = busy_.load(std::memory_order_acquire); left != 0; left = busy_.load(std::memory_order_acquire))
        AwaitChange(busy_, left, finished_);
}

void WorkerPool::WorkerLoop(int thread) {
    uint32_t seen = 0;
    for (;;) {
        AwaitChange(generation_, seen, started_);
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        RunTasks(thread);
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) Announce(finished_);
    }
}

int ConfiguredThreads() {
    if (const char* text = std::getenv("RT3D_THREADS"); text != nullptr && *text != 0) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == 0 && value >= 0) return static_cast<int>(std::min<long>(value, kMaxThreads));
    }
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(kMaxThreads)));
}

}  // namespace rt3d
