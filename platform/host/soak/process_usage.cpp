/*
 * Takes one measurement of the current process and judges growth between two such measurements.
 * MeasureProcess reads memory, then the thread-local slot, then handles, where a zero or failed
 * count falls back to scanning the system's handle table. On failure the usage may be partly
 * filled, so it counts only after a true return.
 */
#include "platform/host/soak/process_usage.h"

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

namespace soak {

namespace {

// One entry of the system's handle table (information class 16).
struct SystemHandleEntry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ULONG grantedAccess;
};

constexpr auto kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

// The process's entries in the system's handle table; Wine answers
// GetProcessHandleCount with 0 but keeps this table.
bool CountInSystemTable(uint32_t* handles) {
    std::vector<unsigned char> buffer(1 << 16);
    NTSTATUS status;
    ULONG needed = 0;
    // The table's size is not known beforehand, so the buffer at least doubles from 64 KiB until
    // the answer fits. From 256 MiB on it stops growing, and the mismatch status then makes the
    // function return false.
    while ((status = NtQuerySystemInformation(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed)) ==
               kInfoLengthMismatch &&
           buffer.size() < (std::size_t{1} << 28)) {
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed));
    }
    if (status != 0) return false;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    // The count is a ULONG, but the entries hold a pointer and so start at pointer alignment:
    // offset 8 in a 64-bit process, 4 in a 32-bit one.
    const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    const auto self = static_cast<USHORT>(GetCurrentProcessId());
    *handles = static_cast<uint32_t>(std::count_if(entries, entries + count,
                                                   [&](const SystemHandleEntry& entry) { return entry.processId == self; }));
    return true;
}

}  // namespace

bool MeasureProcess(ProcessUsage* usage) {
    PROCESS_MEMORY_COUNTERS memory{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) return false;
    // The commit charge: the private memory committed for the process (Wine
    // leaves PrivateUsage at 0 but keeps this one).
    usage->privateBytes = memory.PagefileUsage;
    const DWORD slot = TlsAlloc();
    if (slot == TLS_OUT_OF_INDEXES) return false;
    // Given back at once, so that measuring does not itself raise the next reading.
    TlsFree(slot);
    usage->nextTlsSlot = slot;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles != 0) {
        usage->handles = handles;
        return true;
    }
    return CountInSystemTable(&usage->handles);
}

bool WithinGrowth(uint64_t first, uint64_t later, double percent, uint64_t slack) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (later <= first) return true;
    // The slack matters for small counts: at 5 percent, 200 handles may grow by 10, but 40 handles
    // by the slack of 4 rather than by 2.
    const auto allowed = std::max<uint64_t>(static_cast<uint64_t>(static_cast<double>(first) * percent / 100.0), slack);
    return later - first <= allowed;
}

}  // namespace soak
