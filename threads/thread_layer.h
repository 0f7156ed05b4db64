// Threads, a lock and a condition for the modules that a host loads and
// frees again and again (the plug-in's reader, the runtime's drawing pool).
// On Windows they are the system's own: the toolchain's thread library keeps
// state behind that no unload gives back. Elsewhere they are the standard
// library's.
#pragma once

#ifdef _WIN32
#include <cstdint>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

class ThreadLock {
public:
    void Acquire();
    void Release();

private:
    friend class ThreadCondition;
#ifdef _WIN32
    void* word_ = nullptr;  // an SRWLOCK, whose free state is zero
#else
    std::mutex mutex_;
#endif
};

// Holds the lock for its scope.
class LockHold {
public:
    explicit LockHold(ThreadLock& lock) : lock_(lock) { lock_.Acquire(); }
    ~LockHold() { lock_.Release(); }
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;

private:
    ThreadLock& lock_;
};

class ThreadCondition {
public:
    // Releases the held lock while it sleeps; may answer without a wake.
    void Wait(ThreadLock& held);
    void WakeOne();
    void WakeAll();

private:
#ifdef _WIN32
    void* word_ = nullptr;  // a CONDITION_VARIABLE, zero when fresh
#else
    std::condition_variable condition_;
#endif
};

struct ThreadRun {
#ifdef _WIN32
    void* handle = nullptr;
#else
    std::thread thread;
#endif
};

// Runs body(argument) on a new thread; false when the system gives none.
bool StartThread(ThreadRun& run, void (*body)(void*), void* argument);
// Waits until the thread has ended and lets go of it.
void JoinThread(ThreadRun& run);

// The processors the system offers the process, at least 1.
int ProcessorCount();
