// The reader's worker threads, made for one read and ended with it: a host
// frees the module when it is idle, so no thread of the module's may run
// past the call that wanted it. Making a thread costs about a millisecond
// and a half under the 32-bit host's system, little beside a read large
// enough to be chunked. Idle workers spin on atomic words for a moment
// before they sleep, which answers faster there than waiting on conditions
// alone does.
//
// A job is a plain function with its argument. Workers run jobs only: they
// touch no state of the plug-in's and call nothing of the host's.
#pragma once

#include <atomic>
#include <cstdint>

struct PoolJob {
    void (*run)(void* argument) = nullptr;
    void* argument = nullptr;
    std::atomic<uint32_t> finished{0};
    PoolJob* next = nullptr;  // the pool's queue
};

// How many threads a parse asks for: the setting OBJFMT_READER_THREADS when
// it holds a number of 1 or more (1 reads on the calling thread alone),
// else one per core, up to four in the 32-bit Windows build. A read runs on
// no more than its workers.
int ReaderThreads();

// The most threads a read uses, whatever the setting or the cores say:
// ReadWorkers starts no more. Each thread holds a stack and heap segments
// of its own: a read on 256 threads failed for memory in a 32-bit process
// of 2 GB under Wine, and in a 4 GB host it parsed a 1M-triangle file in
// 1.4 s against 0.8 s on 64 and 0.4 s on four.
inline constexpr int kMostReaderThreads = 64;

// The workers of one read: started when it is made, each ended and joined
// when it goes. One lives at a time, on the reading thread; every job
// handed to it must have been waited for before it goes.
class ReadWorkers {
public:
    // Starts up to `workers` workers, at most kMostReaderThreads (fewer when
    // the system gives no more).
    explicit ReadWorkers(int workers);
    ~ReadWorkers();
    ReadWorkers(const ReadWorkers&) = delete;
    ReadWorkers& operator=(const ReadWorkers&) = delete;

    int Count() const { return count_; }

private:
    int count_ = 0;
};

// Queues the job for the living workers; it must stay where it is until
// WaitForJob answers.
void SubmitJob(PoolJob& job);
void WaitForJob(PoolJob& job);
