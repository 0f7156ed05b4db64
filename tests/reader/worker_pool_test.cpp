// The workers of a read run every job handed to them exactly once, each
// finished before WaitForJob answers, however many are queued at once; and
// when the read's workers go, their threads have ended.
#include "reader/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

namespace {

// The job's argument points back at the Counted that holds it, so an entry must stay where it is
// from SubmitJob until its WaitForJob returns. The tests therefore size their vectors up front and
// never grow them.
struct Counted {
    PoolJob job;
    std::atomic<int>* runs;
    std::thread::id ranOn;
    int value = 0;
};

void Count(void* argument) {
    auto& counted = *static_cast<Counted*>(argument);
    // value and ranOn are plain fields: one worker writes them, and the test thread reads them
    // only after waiting for that job. runs is shared by jobs on different workers, so it has to
    // be atomic.
    counted.value += 1;
    counted.ranOn = std::this_thread::get_id();
    counted.runs->fetch_add(1);
}

// The threads of this process that the system counts, -1 when it tells none.
int ProcessThreads() {
#ifdef _WIN32
    // A thread snapshot covers the whole system whatever process id is passed, which is why the
    // loop compares each entry's owner.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize holds the structure's size beforehand.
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
        // Each thread has a directory named by its number; the test on the dot skips "." and "..".
        if (entry->d_name[0] != '.') ++threads;
    }
    closedir(tasks);
    return threads;
#endif
}

TEST(WorkerPool, EveryQueuedJobRunsOnceOnAWorkerBeforeItsWaitAnswers) {
    const ReadWorkers workers(3);
    ASSERT_EQ(workers.Count(), 3);
    std::atomic<int> runs{0};
    // Batches of 1 and 2 leave some of the three workers idle, while 7 and 500 force jobs to
    // queue.
    for (const int batch : {1, 2, 7, 500}) {
        std::vector<Counted> jobs(static_cast<std::size_t>(batch));
        runs = 0;
        for (Counted& c : jobs) {
            c.runs = &runs;
            c.job.run = Count;
            c.job.argument = &c;
            SubmitJob(c.job);
        }
        for (Counted& c : jobs) {
            WaitForJob(c.job);
            EXPECT_EQ(c.value, 1);
            EXPECT_NE(c.ranOn, std::this_thread::get_id());
        }
        // Read before jobs[0] is submitted again, as that run would raise the count to batch + 1.
        EXPECT_EQ(runs.load(), batch);
        // A finished job may be handed over again.
        SubmitJob(jobs[0].job);
        WaitForJob(jobs[0].job);
        EXPECT_EQ(jobs[0].value, 2);
    }
}

TEST(WorkerPool, ReadsEndTheirWorkersAndTheNextReadStartsItsOwn) {
    const int before = ProcessThreads();
    // Stops the test where the system gives no count, since -1 would make the later sums
    // meaningless.
    ASSERT_GT(before, 0);
    for (const int threads : {1, 4, 2, 8}) {
        // Declared outside the inner block so that it outlives the workers. They go at that
        // block's closing brace, and the thread count right after it must already be back at the
        // starting value.
        std::atomic<int> runs{0};
        {
            const ReadWorkers workers(threads);
            ASSERT_EQ(workers.Count(), threads);
            EXPECT_EQ(ProcessThreads(), before + threads);
            std::vector<Counted> jobs(static_cast<std::size_t>(3 * threads));
            for (Counted& c : jobs) {
                c.runs = &runs;
                c.job.run = Count;
                c.job.argument = &c;
                SubmitJob(c.job);
            }
            for (Counted& c : jobs) WaitForJob(c.job);
        }
        EXPECT_EQ(runs.load(), 3 * threads);
        EXPECT_EQ(ProcessThreads(), before) << "after a read on " << threads << " workers";
    }
    // No workers asked for, none made.
    const ReadWorkers none(0);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(ProcessThreads(), before);
}

TEST(WorkerPool, NoReadStartsMoreThanTheMostWorkers) {
    const int before = ProcessThreads();
    ASSERT_GT(before, 0);
    // One above the limit and far above it must both end at the limit. The workers of one pass are
    // gone before the next begins, so the same starting count serves both.
    for (const int asked : {kMostReaderThreads + 1, 1000}) {
        const ReadWorkers workers(asked);
        EXPECT_EQ(workers.Count(), kMostReaderThreads) << asked << " asked for";
        EXPECT_EQ(ProcessThreads(), before + kMostReaderThreads) << asked << " asked for";
    }
}

}  // namespace
