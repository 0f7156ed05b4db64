/*
 * Maps the lock, condition and threads onto the standard library's mutex, condition variable and
 * thread, and turns a failed thread start into false.
 */
#include "threads/thread_layer.h"

#include <system_error>

void ThreadLock::Acquire() { mutex_.lock(); }

void ThreadLock::Release() { mutex_.unlock(); }

void ThreadCondition::Wait(ThreadLock& held) {
    std::unique_lock<std::mutex> hold(held.mutex_, std::adopt_lock);
    condition_.wait(hold);
    // The caller already held the mutex and holds it again after the wait, so the wrapper must
    // give it up without unlocking.
    hold.release();
}

void ThreadCondition::WakeOne() { condition_.notify_one(); }

void ThreadCondition::WakeAll() { condition_.notify_all(); }

bool StartThread(ThreadRun& run, void (*body)(void*), void* argument) {
    try {
        run.thread = std::thread(body, argument);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void JoinThread(ThreadRun& run) { run.thread.join(); }

int ProcessorCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}
