// The main of every test program. Under Wine a process that ends while one
// of its threads is still starting is killed by a fault of Wine's own
// (SIGSEGV in that thread's first call to the server, after the run printed
// its result), and the test framework starts a thread of its own, to watch
// each thread that reports a result, at the first test. On a busy machine a
// one-case run of the scene tests ended so 8 times in 1500, and a program
// of a few lines that starts a thread and returns 11 times in 1500
// (scripts/end-crashes). So the program ends only once every thread that
// the system lists has run its start, or its end, to completion.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

namespace {

// Threads between their start and their end, the main thread not counted.
volatile LONG gRunning = 0;

void NTAPI CountThreads(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&gRunning);
    if (reason == DLL_THREAD_DETACH) InterlockedDecrement(&gRunning);
}

LONG ListedThreads() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD process = GetCurrentProcessId();
    LONG threads = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process) ++threads;
    }
    CloseHandle(snapshot);
    return threads;
}

// Threads blocked for good (a watcher, a bounded test's body still stuck)
// count as running and are not waited for; only starts and ends are.
void WaitForStartsAndEnds() {
    while (ListedThreads() > 1 + gRunning) Sleep(1);
}

}  // namespace

extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" __attribute__((section(".CRT$XLT"), used)) const PIMAGE_TLS_CALLBACK gCountThreads = CountThreads;
__attribute__((used)) const void* const gKeepTlsDirectory = &_tls_used;
#endif

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    WaitForStartsAndEnds();
#endif
    return result;
}
