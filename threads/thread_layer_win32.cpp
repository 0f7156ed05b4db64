/*
 * Builds the lock, condition and threads directly on Win32 calls, with each object's pointer-sized
 * word used in place as the system's structure. StartThread passes body and argument in a heap
 * block, which the new thread copies and frees before it runs the body.
 */
#include "threads/thread_layer.h"

#include <windows.h>

#include <new>

// The header declares both words as void*, so the casts below hold only while the sizes agree.
static_assert(sizeof(void*) == sizeof(SRWLOCK) && sizeof(void*) == sizeof(CONDITION_VARIABLE));

namespace {

PSRWLOCK Srw(void*& word) { return reinterpret_cast<PSRWLOCK>(&word); }

struct Start {
    void (*body)(void*);
    void* argument;
};

DWORD WINAPI RunThread(LPVOID parameter) {
    const Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    start.body(start.argument);
    return 0;
}

}  // namespace

void ThreadLock::Acquire() { AcquireSRWLockExclusive(Srw(word_)); }

void ThreadLock::Release() { ReleaseSRWLockExclusive(Srw(word_)); }

void ThreadCondition::Wait(ThreadLock& held) {
    // Flags of 0 take the lock back in exclusive mode, as Acquire does.
    SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&word_), Srw(held.word_), INFINITE, 0);
}

void ThreadCondition::WakeOne() { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&word_)); }

void ThreadCondition::WakeAll() { WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&word_)); }

bool StartThread(ThreadRun& run, void (*body)(void*), void* argument) {
    auto* start = new (std::nothrow) Start{body, argument};
    if (start == nullptr) return false;
    run.handle = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
    if (run.handle != nullptr) return true;
    // No thread started, so the block is still this function's to free.
    delete start;
    return false;
}

void JoinThread(ThreadRun& run) {
    WaitForSingleObject(run.handle, INFINITE);
    CloseHandle(run.handle);
    run.handle = nullptr;
}

int ProcessorCount() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? static_cast<int>(system.dwNumberOfProcessors) : 1;
}
