// The worker pool: every job submitted runs exactly once on a worker, each
// finished before its Wait answers, however many are queued at once; every
// task of a Run runs once, and one that throws reaches the owner after the
// whole Run instead of ending the process from a worker; the workers live
// inside the owner's frame; and when the pool goes, its threads have ended,
// so that the module holding their code may be freed.
#include "threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#endif

namespace {

struct Counted {
    PoolJob job;
    std::atomic<int>* runs;
    std::thread::id ranOn;
    int value = 0;
};

void Count(void* argument) noexcept {
    auto& counted = *static_cast<Counted*>(argument);
    counted.value += 1;
    counted.ranOn = std::this_thread::get_id();
    counted.runs->fetch_add(1);
}

void SubmitAll(WorkerPool& pool, std::vector<Counted>& jobs, std::atomic<int>& runs) {
    for (Counted& c : jobs) {
        c.runs = &runs;
        c.job.run = Count;
        c.job.argument = &c;
        pool.Submit(c.job);
    }
}

// The threads of this process that the system counts, -1 when it tells none.
int ProcessThreads() {
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int threads = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
    }
    CloseHandle(snapshot);
    return threads;
#else
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int threads = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') ++threads;
    }
    closedir(tasks);
    return threads;
#endif
}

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

TEST(WorkerPool, EveryQueuedJobRunsOnceOnAWorkerBeforeItsWaitAnswers) {
    WorkerPool pool(4);
    ASSERT_EQ(pool.Threads(), 4);
    std::atomic<int> runs{0};
    for (const int batch : {1, 2, 7, 500}) {
        std::vector<Counted> jobs(static_cast<std::size_t>(batch));
        runs = 0;
        SubmitAll(pool, jobs, runs);
        for (Counted& c : jobs) {
            pool.Wait(c.job);
            EXPECT_EQ(c.value, 1);
            EXPECT_NE(c.ranOn, std::this_thread::get_id());
        }
        EXPECT_EQ(runs.load(), batch);
        // A finished job may be handed over again.
        pool.Submit(jobs[0].job);
        pool.Wait(jobs[0].job);
        EXPECT_EQ(jobs[0].value, 2);
    }
}

TEST(WorkerPool, ReadsEndTheirWorkersAndTheNextReadStartsItsOwn) {
    const int before = ProcessThreads();
    ASSERT_GT(before, 0);
    for (const int workers : {1, 4, 2, 8}) {
        std::atomic<int> runs{0};
        {
            WorkerPool pool(workers + 1);
            ASSERT_EQ(pool.Threads(), workers + 1);
            EXPECT_EQ(ProcessThreads(), before + workers);
            std::vector<Counted> jobs(static_cast<std::size_t>(3 * workers));
            SubmitAll(pool, jobs, runs);
            for (Counted& c : jobs) pool.Wait(c.job);
        }
        EXPECT_EQ(runs.load(), 3 * workers);
        EXPECT_EQ(ProcessThreads(), before) << "after a read on " << workers << " workers";
    }
    // No workers asked for, none made: a job runs on the owner at once.
    for (const int threads : {0, 1}) {
        WorkerPool none(threads);
        EXPECT_EQ(none.Threads(), 1);
        EXPECT_EQ(ProcessThreads(), before);
        std::atomic<int> runs{0};
        std::vector<Counted> jobs(3);
        SubmitAll(none, jobs, runs);
        EXPECT_EQ(runs.load(), 3);
        for (Counted& c : jobs) {
            none.Wait(c.job);
            EXPECT_EQ(c.ranOn, std::this_thread::get_id());
        }
    }
}

TEST(WorkerPool, NoReadStartsMoreThanTheMostWorkers) {
    const int before = ProcessThreads();
    ASSERT_GT(before, 0);
    for (const int asked : {kMostWorkers + 2, 1000}) {
        const WorkerPool pool(asked);
        EXPECT_EQ(pool.Threads(), kMostWorkers + 1) << asked << " asked for";
        EXPECT_EQ(ProcessThreads(), before + kMostWorkers) << asked << " asked for";
    }
}

TEST(WorkerPool, ItsThreadsHaveEndedWhenItIsDestroyed) {
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(threads);
        std::vector<std::unique_ptr<RunningThread>> workers(static_cast<std::size_t>(threads));
        {
            WorkerPool pool(threads);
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

// Whether `happened` answers true within a minute, however busy the
// machine: a bound on a wait that would otherwise hang, not a timing.
template <typename Happened>
bool Eventually(Happened&& happened) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!happened()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

// A runtime ends its drawing threads before it releases its scene: once
// told, the workers end by themselves, whether asleep or not, while the
// pool still exists, and the pool's end afterwards is still sound.
TEST(WorkerPool, WorkersToldToEndDoSoBeforeThePoolGoes) {
    for (const bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "still waiting on the word");
        constexpr int kThreads = 4;
        std::vector<std::unique_ptr<RunningThread>> workers(kThreads);
        {
            WorkerPool pool(kThreads);
            ASSERT_EQ(pool.Threads(), kThreads);
            std::atomic<int> seen{0};
            pool.Run(256, [&](uint32_t, int thread) {
                std::unique_ptr<RunningThread>& worker = workers[static_cast<std::size_t>(thread)];
                if (thread != 0 && worker == nullptr) {
                    worker = std::make_unique<RunningThread>();
                    seen.fetch_add(1);
                }
                while (seen.load() == 0) std::this_thread::yield();
            });
            // Past their rounds of waiting on the word, idle workers sleep.
            if (asleep) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pool.EndWorkers();
            pool.EndWorkers();
            for (std::size_t t = 1; t < workers.size(); ++t) {
                if (workers[t] != nullptr) {
                    EXPECT_TRUE(Eventually([&] { return workers[t]->Ended(); })) << "worker " << t;
                }
            }
        }
    }
}

TEST(WorkerPool, ATaskThatThrowsReachesTheCallerAfterTheWholeJob) {
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        WorkerPool pool(threads);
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

// A read submits chunks and runs copies between them: each Run answers with
// every task done once, whatever jobs are queued or running, and every job
// still runs once.
TEST(WorkerPool, RunsBetweenQueuedJobsLeaveEachJobAndTaskRunOnce) {
    WorkerPool pool(4);
    std::atomic<int> runs{0};
    std::vector<Counted> jobs(200);
    constexpr uint32_t kTasks = 97;
    for (std::size_t first = 0; first < jobs.size(); first += 20) {
        for (std::size_t i = first; i < first + 20; ++i) {
            jobs[i].runs = &runs;
            jobs[i].job.run = Count;
            jobs[i].job.argument = &jobs[i];
            pool.Submit(jobs[i].job);
        }
        std::vector<std::atomic<int>> ran(kTasks);
        pool.Run(kTasks, [&](uint32_t index, int) { ran[index].fetch_add(1); });
        for (uint32_t i = 0; i < kTasks; ++i) EXPECT_EQ(ran[i].load(), 1) << "task " << i;
    }
    for (Counted& c : jobs) {
        pool.Wait(c.job);
        EXPECT_EQ(c.value, 1);
    }
    EXPECT_EQ(runs.load(), static_cast<int>(jobs.size()));
}

// The frame that each worker lives in, marking its thread while it does.
thread_local int tFrames = 0;
std::atomic<int> gFramesLeft{0};

void MarkedFrame(void (*work)(void*), void* argument) {
    ++tFrames;
    work(argument);
    --tFrames;
    gFramesLeft.fetch_add(1);
}

void SeeFrame(void* argument) noexcept { static_cast<Counted*>(argument)->value = tFrames; }

TEST(WorkerPool, WorkersRunTheirTasksAndJobsInsideTheFrame) {
    gFramesLeft = 0;
    {
        WorkerPool pool(4, MarkedFrame);
        ASSERT_EQ(pool.Threads(), 4);
        std::vector<Counted> jobs(30);
        for (Counted& c : jobs) {
            c.job.run = SeeFrame;
            c.job.argument = &c;
            pool.Submit(c.job);
        }
        for (Counted& c : jobs) {
            pool.Wait(c.job);
            EXPECT_EQ(c.value, 1);
        }
        // The owner runs its share of the tasks outside any frame.
        std::vector<int> inRightFrame(256, 0);
        pool.Run(256, [&](uint32_t index, int thread) { inRightFrame[index] = tFrames == (thread == 0 ? 0 : 1); });
        for (const int right : inRightFrame) EXPECT_EQ(right, 1);
        EXPECT_EQ(gFramesLeft.load(), 0);
    }
    // Each worker left its frame before the pool's end answered.
    EXPECT_EQ(gFramesLeft.load(), 3);
}

}  // namespace
