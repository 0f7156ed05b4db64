// The drawing threads' pool: a task that throws must not end the process
// from a worker, and the job it belongs to still runs to its end; its
// threads have ended once it is destroyed, so that the library holding their
// code may be freed.
#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#endif

namespace {

// The system's thread that runs the caller, to be asked later whether it
// has ended.
class RunningThread {
public:
#ifdef _WIN32
    RunningThread() : handle_(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId())) {}
    ~RunningThread() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    bool Ended() const { return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE handle_;
#else
    RunningThread() : task_("/proc/self/task/" + std::to_string(syscall(SYS_gettid))) {}
    bool Ended() const { return !std::filesystem::exists(task_); }

private:
    std::string task_;
#endif
};

TEST(WorkerPool, ItsThreadsHaveEndedWhenItIsDestroyed) {
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(threads);
        std::vector<std::unique_ptr<RunningThread>> workers(static_cast<std::size_t>(threads));
        {
            rt3d::WorkerPool pool(threads);
            ASSERT_EQ(pool.Threads(), threads);
            // The caller's tasks wait for the first one a worker runs, so
            // that one worker at least is seen.
            std::atomic<bool> workerRan{false};
            pool.Run(64, [&](uint32_t, int thread) {
                if (thread != 0) {
                    if (workers[static_cast<std::size_t>(thread)] == nullptr) {
                        workers[static_cast<std::size_t>(thread)] = std::make_unique<RunningThread>();
                    }
                    workerRan.store(true);
                }
                while (!workerRan.load()) std::this_thread::yield();
            });
            ASSERT_TRUE(workerRan.load());
        }
        for (std::size_t t = 1; t < workers.size(); ++t) {
            if (workers[t] != nullptr) {
                EXPECT_TRUE(workers[t]->Ended()) << "worker " << t;
            }
        }
    }
}

TEST(WorkerPool, ATaskThatThrowsReachesTheCallerAfterTheWholeJob) {
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        rt3d::WorkerPool pool(threads);
        constexpr uint32_t kTasks = 64;
        std::vector<std::atomic<int>> ran(kTasks);
        EXPECT_THROW(pool.Run(kTasks,
                              [&](uint32_t index, int) {
                                  if (index % 7 == 3) throw std::bad_alloc();
                                  ran[index].fetch_add(1);
                              }),
                     std::bad_alloc);
        for (uint32_t i = 0; i < kTasks; ++i) {
            // Inline, the first throw ends the job where it stands.
            if (threads > 1 || i < 3) {
                EXPECT_EQ(ran[i].load(), i % 7 == 3 ? 0 : 1) << i;
            }
        }

        // The pool is whole afterwards: the next job runs every task once.
        std::atomic<uint32_t> sum{0};
        pool.Run(kTasks, [&](uint32_t index, int) { sum.fetch_add(index); });
        EXPECT_EQ(sum.load(), kTasks * (kTasks - 1) / 2);
    }
}

}  // namespace
