// The POSIX thread calls that the compiler's runtime support makes inside a
// plug-in module (exception handling, emulated thread-local storage, guards
// of function-local statics), answered over the system's own primitives.
//
// The toolchain's thread library answers them too, but it is made for a
// process, not for a module that a host loads and frees again and again: it
// takes a thread-local slot and, for each thread that calls it, a duplicated
// thread handle and an event and memory, and never gives any of it back.
// A host that opens and frees the module a few hundred times then runs out
// of thread-local slots and ends. This file is linked into each plug-in
// module as an object of its own, so that the linker finds these names here
// before it would look in the thread library (the module's link is given an
// empty one, so a call answered nowhere here fails the link).
//
// Locks and condition words live in the module's own image and vanish with
// it; the only things taken from the system are the thread-local slots of
// the keys, given back when the module is freed, and the values that
// threads set in them, which the keys' destructors free when a thread ends
// or, for the thread that frees the module, when it is freed.
#include <windows.h>

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstdlib>

namespace __gnu_cxx {
// The runtime's own release of its emergency pool for exceptions, which it
// allocates when it starts and otherwise keeps.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

static_assert(sizeof(pthread_once_t) == sizeof(INIT_ONCE));
static_assert(sizeof(pthread_cond_t) == sizeof(CONDITION_VARIABLE));

// A mutex: its word holds one of the initialisers until first used, then
// the address of one of these.
struct MutexRecord {
    SRWLOCK lock;
    volatile DWORD owner;  // thread id while locked, else 0
    LONG depth;            // locks held by the owner
    int type;              // PTHREAD_MUTEX_NORMAL, _ERRORCHECK or _RECURSIVE
    volatile LONG taken;
};

// More than the runtime support and the module ever hold at once (a few
// statics of the runtime's: the unwinder's, the emergency allocation's,
// the emulated storage's, the guards').
constexpr int kMostMutexes = 64;
MutexRecord gMutexes[kMostMutexes];

int TypeOfInitialiser(intptr_t word) {
    switch (word) {
    case PTHREAD_MUTEX_INITIALIZER: return PTHREAD_MUTEX_NORMAL;
    case PTHREAD_ERRORCHECK_MUTEX_INITIALIZER: return PTHREAD_MUTEX_ERRORCHECK;
    case PTHREAD_RECURSIVE_MUTEX_INITIALIZER: return PTHREAD_MUTEX_RECURSIVE;
    default: return -1;
    }
}

MutexRecord* TakeMutexRecord(int type) {
    for (MutexRecord& record : gMutexes) {
        if (InterlockedCompareExchange(&record.taken, 1, 0) == 0) {
            InitializeSRWLock(&record.lock);
            record.owner = 0;
            record.depth = 0;
            record.type = type;
            return &record;
        }
    }
    return nullptr;
}

void GiveBack(MutexRecord& record) { InterlockedExchange(&record.taken, 0); }

// The record behind a mutex word, taken on first use; null when all are
// taken, which the callers answer as ENOMEM.
MutexRecord* RecordOf(pthread_mutex_t* mutex) {
    for (;;) {
        const intptr_t word = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
        const int type = TypeOfInitialiser(word);
        if (type < 0) return reinterpret_cast<MutexRecord*>(word);
        MutexRecord* record = TakeMutexRecord(type);
        if (record == nullptr) return nullptr;
        intptr_t expected = word;
        if (__atomic_compare_exchange_n(mutex, &expected, reinterpret_cast<intptr_t>(record), false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE)) {
            return record;
        }
        GiveBack(*record);
    }
}

// Holds the record's lock already; the owner and depth follow.
void BecomeOwner(MutexRecord& record, LONG depth) {
    record.owner = GetCurrentThreadId();
    record.depth = depth;
}

// Answers 0 when the caller already holds the lock and may take it again.
int RelockByOwner(MutexRecord& record) {
    if (record.owner != GetCurrentThreadId()) return -1;
    if (record.type != PTHREAD_MUTEX_RECURSIVE) return EDEADLK;
    ++record.depth;
    return 0;
}

// Keys of thread-local values, each a slot of the system's.
struct KeyRecord {
    DWORD slot;
    void (*destructor)(void*);
    bool used;
};

constexpr int kMostKeys = 32;
KeyRecord gKeys[kMostKeys];
SRWLOCK gKeysLock = SRWLOCK_INIT;

// The ending thread's values, each handed to its key's destructor; a
// destructor may set values again, so a few rounds, as POSIX asks.
void DestroyThreadValues() {
    for (int round = 0; round < PTHREAD_DESTRUCTOR_ITERATIONS; ++round) {
        bool any = false;
        for (KeyRecord& key : gKeys) {
            AcquireSRWLockShared(&gKeysLock);
            const bool used = key.used;
            void (*const destructor)(void*) = key.destructor;
            const DWORD slot = key.slot;
            ReleaseSRWLockShared(&gKeysLock);
            if (!used || destructor == nullptr) continue;
            void* value = TlsGetValue(slot);
            if (value == nullptr) continue;
            TlsSetValue(slot, nullptr);
            destructor(value);
            any = true;
        }
        if (!any) return;
    }
}

void FreeKeys() {
    AcquireSRWLockExclusive(&gKeysLock);
    for (KeyRecord& key : gKeys) {
        if (key.used) TlsFree(key.slot);
        key = KeyRecord{};
    }
    ReleaseSRWLockExclusive(&gKeysLock);
}

// Told of each thread that ends while the module is loaded.
void NTAPI OnThreadEnd(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_DETACH) DestroyThreadValues();
}

// Made before every other static of the module and so destroyed after all
// of them, when the module is freed (or the process ends): the last thing
// the module runs, after static destructors that may still throw or reach
// thread-local values, and after the system's detach calls, which come
// before the static destructors.
struct EndOfModule {
    ~EndOfModule() {
        DestroyThreadValues();
        FreeKeys();
        __gnu_cxx::__freeres();
    }
};

__attribute__((init_priority(101))) EndOfModule gEndOfModule;

BOOL WINAPI RunOnce(PINIT_ONCE, PVOID routine, PVOID*) {
    reinterpret_cast<void (*)(void)>(routine)();
    return TRUE;
}

}  // namespace

// The loader finds the hook through the module's thread-local storage
// directory; the reference keeps the directory in the link.
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" __attribute__((section(".CRT$XLT"), used)) const PIMAGE_TLS_CALLBACK gThreadEndHook = OnThreadEnd;
__attribute__((used)) const void* const gKeepTlsDirectory = &_tls_used;

extern "C" {

int pthread_once(pthread_once_t* once, void (*routine)(void)) {
    InitOnceExecuteOnce(reinterpret_cast<PINIT_ONCE>(once), RunOnce, reinterpret_cast<PVOID>(routine), nullptr);
    return 0;
}

int pthread_mutexattr_init(pthread_mutexattr_t* attributes) {
    *attributes = PTHREAD_MUTEX_NORMAL;
    return 0;
}

int pthread_mutexattr_destroy(pthread_mutexattr_t*) { return 0; }

int pthread_mutexattr_settype(pthread_mutexattr_t* attributes, int type) {
    if (type != PTHREAD_MUTEX_NORMAL && type != PTHREAD_MUTEX_ERRORCHECK && type != PTHREAD_MUTEX_RECURSIVE) return EINVAL;
    *attributes = static_cast<pthread_mutexattr_t>(type);
    return 0;
}

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
    const int type = attributes != nullptr ? static_cast<int>(*attributes) : PTHREAD_MUTEX_NORMAL;
    *mutex = type == PTHREAD_MUTEX_RECURSIVE    ? PTHREAD_RECURSIVE_MUTEX_INITIALIZER
             : type == PTHREAD_MUTEX_ERRORCHECK ? PTHREAD_ERRORCHECK_MUTEX_INITIALIZER
                                                : PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* mutex) {
    const intptr_t word = *mutex;
    if (TypeOfInitialiser(word) >= 0) return 0;
    MutexRecord& record = *reinterpret_cast<MutexRecord*>(word);
    if (record.owner != 0) return EBUSY;
    *mutex = PTHREAD_MUTEX_INITIALIZER;
    GiveBack(record);
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    MutexRecord* record = RecordOf(mutex);
    if (record == nullptr) return ENOMEM;
    const int relocked = RelockByOwner(*record);
    if (relocked >= 0) return relocked;
    AcquireSRWLockExclusive(&record->lock);
    BecomeOwner(*record, 1);
    return 0;
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    MutexRecord* record = RecordOf(mutex);
    if (record == nullptr) return ENOMEM;
    if (RelockByOwner(*record) == 0) return 0;
    if (!TryAcquireSRWLockExclusive(&record->lock)) return EBUSY;
    BecomeOwner(*record, 1);
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
    const intptr_t word = *mutex;
    if (TypeOfInitialiser(word) >= 0) return EPERM;
    MutexRecord& record = *reinterpret_cast<MutexRecord*>(word);
    if (record.owner != GetCurrentThreadId()) return EPERM;
    if (--record.depth > 0) return 0;
    record.owner = 0;
    ReleaseSRWLockExclusive(&record.lock);
    return 0;
}

int pthread_cond_init(pthread_cond_t* condition, const pthread_condattr_t*) {
    InitializeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(condition));
    return 0;
}

int pthread_cond_destroy(pthread_cond_t*) { return 0; }

}  // extern "C"

namespace {

// The system's condition word behind a pthread one, cleared from the static
// initialiser on first use (the system's own initialiser is zero).
PCONDITION_VARIABLE ConditionOf(pthread_cond_t* condition) {
    intptr_t expected = PTHREAD_COND_INITIALIZER;
    __atomic_compare_exchange_n(condition, &expected, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    return reinterpret_cast<PCONDITION_VARIABLE>(condition);
}

}  // namespace

extern "C" {

int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    const intptr_t word = *mutex;
    if (TypeOfInitialiser(word) >= 0) return EPERM;
    MutexRecord& record = *reinterpret_cast<MutexRecord*>(word);
    if (record.owner != GetCurrentThreadId()) return EPERM;
    // A recursive owner gives up all its holds while it sleeps.
    const LONG depth = record.depth;
    record.owner = 0;
    record.depth = 0;
    SleepConditionVariableSRW(ConditionOf(condition), &record.lock, INFINITE, 0);
    BecomeOwner(record, depth);
    return 0;
}

int pthread_cond_signal(pthread_cond_t* condition) {
    WakeConditionVariable(ConditionOf(condition));
    return 0;
}

int pthread_cond_broadcast(pthread_cond_t* condition) {
    WakeAllConditionVariable(ConditionOf(condition));
    return 0;
}

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return EAGAIN;
    AcquireSRWLockExclusive(&gKeysLock);
    for (int i = 0; i < kMostKeys; ++i) {
        if (!gKeys[i].used) {
            gKeys[i] = KeyRecord{slot, destructor, true};
            ReleaseSRWLockExclusive(&gKeysLock);
            *key = static_cast<pthread_key_t>(i);
            return 0;
        }
    }
    ReleaseSRWLockExclusive(&gKeysLock);
    TlsFree(slot);
    return EAGAIN;
}

int pthread_key_delete(pthread_key_t key) {
    if (key >= static_cast<pthread_key_t>(kMostKeys)) return EINVAL;
    AcquireSRWLockExclusive(&gKeysLock);
    const bool used = gKeys[key].used;
    if (used) TlsFree(gKeys[key].slot);
    gKeys[key] = KeyRecord{};
    ReleaseSRWLockExclusive(&gKeysLock);
    return used ? 0 : EINVAL;
}

// Both keep the thread's last error, which callers of the runtime read
// after calls that may touch thread-local values.
void* pthread_getspecific(pthread_key_t key) {
    if (key >= static_cast<pthread_key_t>(kMostKeys) || !gKeys[key].used) return nullptr;
    const DWORD error = GetLastError();
    void* value = TlsGetValue(gKeys[key].slot);
    SetLastError(error);
    return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
    if (key >= static_cast<pthread_key_t>(kMostKeys) || !gKeys[key].used) return EINVAL;
    const DWORD error = GetLastError();
    const BOOL set = TlsSetValue(gKeys[key].slot, const_cast<void*>(value));
    SetLastError(error);
    return set ? 0 : ENOMEM;
}

pthread_t pthread_self(void) { return GetCurrentThreadId(); }

int pthread_equal(pthread_t first, pthread_t second) { return first == second; }

int sched_yield(void) {
    SwitchToThread();
    return 0;
}

}  // extern "C"
