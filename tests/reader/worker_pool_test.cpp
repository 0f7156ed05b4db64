// The workers run every job handed to them exactly once, each finished
// before WaitForJob answers, however many are queued at once.
#include "reader/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Counted {
    PoolJob job;
    std::atomic<int>* runs;
    std::thread::id ranOn;
    int value = 0;
};

void Count(void* argument) {
    auto& counted = *static_cast<Counted*>(argument);
    counted.value += 1;
    counted.ranOn = std::this_thread::get_id();
    counted.runs->fetch_add(1);
}

TEST(WorkerPool, EveryQueuedJobRunsOnceOnAWorkerBeforeItsWaitAnswers) {
    ASSERT_GE(EnsureWorkers(3), 3);
    EXPECT_GE(EnsureWorkers(1), 3);  // workers stay
    std::atomic<int> runs{0};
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
        EXPECT_EQ(runs.load(), batch);
        // A finished job may be handed over again.
        SubmitJob(jobs[0].job);
        WaitForJob(jobs[0].job);
        EXPECT_EQ(jobs[0].value, 2);
    }
}

}  // namespace
