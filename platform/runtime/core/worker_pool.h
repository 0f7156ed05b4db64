// A pool of drawing threads that lives as long as its renderer: creating a
// thread costs about 1.5 ms under Wine, so threads are made once. Each stage
// of a frame is announced through an atomic counter that idle threads spin
// on for a while before they sleep; sleeping and waking go through a
// condition variable, which stays off the path between stages.
//
// Run() hands out task numbers 0..count-1 to the calling thread and the
// workers until all are done; each task also gets the number of the thread
// running it (0 is the caller), for per-thread scratch space. A pool of 0 or
// 1 threads runs everything inline on the caller.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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
    void RunTasks(int thread);
    void WorkerLoop(int thread);
    // Waits until `value` is no longer `seen`: spinning first, then asleep
    // until `changed` is announced.
    void AwaitChange(const std::atomic<uint32_t>& value, uint32_t seen, std::condition_variable& changed);
    void Announce(std::condition_variable& changed);

    std::vector<std::thread> workers_;
    Call call_ = nullptr;
    void* context_ = nullptr;
    uint32_t count_ = 0;
    alignas(64) std::atomic<uint32_t> next_{0};
    alignas(64) std::atomic<uint32_t> generation_{0};
    alignas(64) std::atomic<uint32_t> busy_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable started_, finished_;
};

// The thread count the environment asks for: RT3D_THREADS when it is set to
// a number (0 meaning inline), otherwise one per core.
int ConfiguredThreads();

}  // namespace rt3d
