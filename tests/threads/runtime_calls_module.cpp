// A plug-in module of the tests' that puts the compiler's runtime support
// through the thread calls the module answers itself: exceptions thrown,
// rethrown and caught on several threads at once, thread-local values, a
// function-local static and a once-routine that threads race to, and a
// static destructor that throws while the module is freed.
#include <windows.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

thread_local int tCaught = 0;

struct RoundsOnThread {
    int rounds;
    std::atomic<int>* right;
};

DWORD WINAPI ThrowRounds(LPVOID argument) {
    const RoundsOnThread& job = *static_cast<RoundsOnThread*>(argument);
    for (int i = 0; i < job.rounds; ++i) {
        try {
            try {
                throw std::runtime_error("first");
            } catch (const std::runtime_error&) {
                // A second exception while the first is caught: the thread's
                // own chain of caught exceptions holds both.
                throw std::logic_error("second");
            }
        } catch (const std::logic_error& second) {
            if (std::uncaught_exceptions() == 0 && second.what()[0] == 's') ++tCaught;
        }
    }
    if (tCaught == job.rounds) job.right->fetch_add(tCaught);
    return 0;
}

std::atomic<int> gConstructions{0};

struct SlowToMake {
    SlowToMake() : value(gConstructions.fetch_add(1) + 42) { Sleep(20); }
    int value;
};

DWORD WINAPI TakeStatic(LPVOID argument) {
    static const SlowToMake made;
    *static_cast<int*>(argument) = made.value;
    return 0;
}

std::atomic<int> gOnceRuns{0};
std::atomic<bool> gOnceFinished{false};

// Slow enough that every racing thread arrives while it runs.
void SlowOnce() {
    gOnceRuns.fetch_add(1);
    Sleep(20);
    gOnceFinished.store(true);
}

struct OnceRace {
    HANDLE release;
    pthread_once_t* once;
    bool sawItFinished;
};

DWORD WINAPI CallOnce(LPVOID argument) {
    OnceRace& race = *static_cast<OnceRace*>(argument);
    WaitForSingleObject(race.release, INFINITE);
    pthread_once(race.once, SlowOnce);
    race.sawItFinished = gOnceFinished.load();
    return 0;
}

// Its destructor runs while the module is freed, after the system's detach
// calls: exceptions still work there.
struct ThrowsAtTheEnd {
    ~ThrowsAtTheEnd() {
        try {
            throw std::runtime_error("at the end");
        } catch (const std::runtime_error&) {
            ++tCaught;
        }
    }
} gThrowsAtTheEnd;

// Runs body on a thread for each argument and waits for all of them; sets
// `release`, when given, once every thread is there.
template <class Argument>
bool RunOnThreads(LPTHREAD_START_ROUTINE body, std::vector<Argument>& arguments, HANDLE release = nullptr) {
    std::vector<HANDLE> running;
    for (Argument& argument : arguments) {
        const HANDLE thread = CreateThread(nullptr, 0, body, &argument, 0, nullptr);
        if (thread == nullptr) break;
        running.push_back(thread);
    }
    if (release != nullptr) SetEvent(release);
    for (const HANDLE thread : running) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    return running.size() == arguments.size();
}

}  // namespace

// Answers the exceptions caught as they should be, counted only for threads
// whose own thread-local count came out right: threads * rounds when all is well.
extern "C" int ThrowOnThreads(int threads, int rounds) {
    std::atomic<int> right{0};
    std::vector<RoundsOnThread> jobs(static_cast<std::size_t>(threads), RoundsOnThread{rounds, &right});
    return RunOnThreads(ThrowRounds, jobs) ? right.load() : -1;
}

// Answers how often the static was made (1 when all is well) once `threads`
// threads raced to it, or -1 when one of them saw another value.
extern "C" int RaceToStatic(int threads) {
    std::vector<int> seen(static_cast<std::size_t>(threads), 0);
    if (!RunOnThreads(TakeStatic, seen)) return -1;
    for (const int value : seen) {
        if (value != 42) return -1;
    }
    return gConstructions.load();
}

// Answers how often one once-routine ran (1 when all is well) when
// `threads` threads released together all called it, or -1 when one of
// them got back before it had finished.
extern "C" int OnceOnThreads(int threads) {
    gOnceRuns.store(0);
    gOnceFinished.store(false);
    pthread_once_t once = PTHREAD_ONCE_INIT;
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (release == nullptr) return -1;
    std::vector<OnceRace> races(static_cast<std::size_t>(threads), OnceRace{release, &once, false});
    const bool ran = RunOnThreads(CallOnce, races, release);
    CloseHandle(release);
    if (!ran) return -1;
    for (const OnceRace& race : races) {
        if (!race.sawItFinished) return -1;
    }
    return gOnceRuns.load();
}
