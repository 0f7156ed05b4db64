// The reader's worker threads: made once, kept for the life of the process,
// because making a thread costs more under the 32-bit host's system than a
// small file takes to read. Idle workers spin on atomic words for a
// moment before they sleep, which answers faster there than waiting on
// condition variables alone does.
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

// How many threads a parse may use: the setting OBJFMT_READER_THREADS when
// it holds a number of 1 or more (1 reads on the calling thread alone),
// else one per core, except in the Windows build, where it is 1.
int ReaderThreads();

// The most threads a read uses, whatever the setting or the cores say.
inline constexpr int kMostReaderThreads = 256;

// Starts at least `workers` workers, when they are not there yet; answers
// how many there are (fewer when the system gives no more threads).
int EnsureWorkers(int workers);

// Queues the job, which must stay where it is until WaitForJob answers.
void SubmitJob(PoolJob& job);
void WaitForJob(PoolJob& job);
