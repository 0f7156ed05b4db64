// unload_cycles: loads the plug-in, opens one model through it and frees it
// again, CYCLES times in one process, and prints what the process holds
// after some of the cycles: the next free TLS slot, its handles, its
// private memory and the address space in use. A module that leaves
// something behind when it is freed shows as growth from one line to the
// next.
// Usage: unload_cycles.exe CYCLES MODEL.obj [PLUGIN.dll]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/host/host_session.h"
#include "platform/host/module_path.h"
#include "platform/host/soak/process_usage.h"

namespace {

// TlsAlloc answers the lowest free slot; freed at once, it is free again.
DWORD NextFreeTlsSlot() {
    const DWORD slot = TlsAlloc();
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    return slot;
}

// Reserved address space counts too: a heap that keeps its reservations
// after the module is freed takes from the 2 GiB of a 32-bit process.
double AddressSpaceInUseMiB() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return -1.0;
    return static_cast<double>(status.ullTotalVirtual - status.ullAvailVirtual) / 1048576.0;
}

bool Report(int cycle) {
    soak::ProcessUsage usage;
    if (!soak::MeasureProcess(&usage)) return false;
    std::printf("after %5d cycles: next free TLS slot %lu, %u handles, private %.2f MiB, address space %.1f MiB\n",
                cycle, static_cast<unsigned long>(NextFreeTlsSlot()), usage.handles,
                static_cast<double>(usage.privateBytes) / 1048576.0, AddressSpaceInUseMiB());
    std::fflush(stdout);
    return true;
}

bool IsReportedCycle(int cycle, int cycles) {
    if (cycle == cycles) return true;
    for (int step = 1; step <= cycle; step *= 10) {
        if (cycle == step) return true;
    }
    return cycle % 250 == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: unload_cycles CYCLES MODEL.obj [PLUGIN.dll]\n");
        return 2;
    }
    const int cycles = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const std::wstring model = argv[2];
    const std::wstring plugin = argc > 3 ? argv[3] : standin::BesideExecutable(L"objformat.dll");
    if (!Report(0)) {
        std::fprintf(stderr, "unload_cycles: the system does not tell the process's memory and handles\n");
        return 1;
    }
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        {
            standin::SessionOptions options;
            options.requestedColumns = 256;
            options.requestedRows = 256;
            options.layer = standin::LayerMode::Record;
            standin::HostSession session(std::move(options));
            std::string reason;
            if (!session.LoadPlugin(plugin, &reason) || !session.OpenDocument(model, &reason)) {
                std::fprintf(stderr, "unload_cycles: cycle %d: %s\n", cycle, reason.c_str());
                return 1;
            }
            const standin::OpenOutcome outcome = session.Open();
            if (outcome.status != 0) {
                std::fprintf(stderr, "unload_cycles: cycle %d: the open answered %d\n", cycle, outcome.status);
                return 1;
            }
        }
        if (GetModuleHandleW(plugin.c_str()) != nullptr) {
            std::fprintf(stderr, "unload_cycles: cycle %d: the plug-in stayed loaded after it was freed\n", cycle);
            return 1;
        }
        if (IsReportedCycle(cycle, cycles)) Report(cycle);
    }
    return 0;
}
