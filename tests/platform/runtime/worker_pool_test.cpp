// The drawing threads' pool: a task that throws must not end the process
// from a worker, and the job it belongs to still runs to its end.
#include "platform/runtime/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

namespace {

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
