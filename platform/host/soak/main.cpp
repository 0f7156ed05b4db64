// objsoak: the stand-in host as a long-running application. One process
// opens every model of a folder in turn, round after round, in each of the
// four ways a host opens a document, and compares what the process holds
// after the last round with what it held after the first: a plug-in that
// leaks memory or handles per open shows as growth. With --unload the
// plug-in is freed after each open, and what a freed module leaves shows.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/host/process/module_path.h"
#include "platform/host/process/system_message.h"
#include "platform/host/session/host_session.h"
#include "platform/host/soak/process_usage.h"
#include "platform/host/soak/soak_options.h"
#include "platform/host/stores/handles.h"

namespace {

// One way of opening a document: the label printed with faults, and the two session options that
// differ between ways.
struct Way {
    const char* name;
    bool pixels;
    standin::LayerMode layer;
};

// The four combinations of the pixel switch and the two layer modes. Run goes through the whole
// table for each model, so a round makes four opens per model.
constexpr Way kWays[] = {
    {"layer", false, standin::LayerMode::Record},
    {"rows", false, standin::LayerMode::Marker},
    {"layer+pixels", true, standin::LayerMode::Record},
    {"pixels", true, standin::LayerMode::Marker},
};

// The size the host asks for when it does not want rendered pixels, so
// that no dialog is needed.
constexpr int32_t kRequestedSide = 256;

// The size test comes first because the pointer arithmetic would otherwise start before the text
// for names shorter than four characters. The comparison ignores case, so MODEL.OBJ counts too.
bool EndsInObj(const std::wstring& name) {
    return name.size() >= 4 && _wcsicmp(name.c_str() + name.size() - 4, L".obj") == 0;
}

// Appends the matching files of a folder and, by recursion, of its subfolders, in the order the
// file system lists them; Run sorts them afterwards.
void FindModels(const std::wstring& folder, std::vector<std::wstring>* models) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be listed adds no models and is not an error by itself; Run only
    // complains when the whole list ends up empty.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Without this test the recursion would go into the folder itself and its parent without
        // end.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            FindModels(path, models);
        } else if (EndsInObj(name)) {
            models->push_back(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// What one round leaves behind: its tally of answers and the process's usage measured after its
// last session is gone.
struct Round {
    int32_t opens = 0;
    std::map<int16_t, int32_t> statuses;  // status -> opens that answered it
    soak::ProcessUsage usage;
};

// The first module still loaded of those a freed plug-in takes along:
// itself, its support library (which nothing else holds) and the runtime it
// loaded; empty when all are gone.
std::wstring LingeringModule(const std::wstring& plugin) {
    for (const std::wstring& name : {plugin, std::wstring(L"PLUGIN.dll"), std::wstring(L"rt3d.dll")}) {
        if (GetModuleHandleW(name.c_str()) != nullptr) return name;
    }
    return {};
}

double MiB(uint64_t bytes) { return double(bytes) / 1048576.0; }

// Growth in percent, for the printed report only. Both values become double before the
// subtraction, so a shrinking value gives a negative figure instead of wrapping around: 200 to 210
// gives +5, 200 to 190 gives -5. A first value of 0 gives 0, which avoids the division.
double Growth(uint64_t first, uint64_t later) {
    return first == 0 ? 0.0 : (double(later) - double(first)) * 100.0 / double(first);
}

// Every `every`th model under the folder, in name order.
std::vector<std::wstring> SelectModels(const soak::Options& options) {
    std::vector<std::wstring> all;
    FindModels(options.folder, &all);
    std::sort(all.begin(), all.end());
    std::vector<std::wstring> models;
    for (std::size_t i = 0; i < all.size(); i += std::size_t(options.every)) models.push_back(all[i]);
    return models;
}

// What one round tells apart from the others, beside the process's usage.
struct Tally {
    int32_t faults = 0;     // host faults seen, over all rounds
    int32_t lingering = 0;  // opens after which a freed module stayed loaded
};

// Opens every model in every way once; false when a session could not even
// start, which ends the run.
bool RunRound(const soak::Options& options, const std::vector<std::wstring>& models, const std::wstring& plugin,
              Round* round, Tally* tally) {
    for (const std::wstring& model : models) {
        for (const Way& way : kWays) {
            {
                standin::SessionOptions sessionOptions;
                sessionOptions.requestedColumns = kRequestedSide;
                sessionOptions.requestedRows = kRequestedSide;
                sessionOptions.renderPixels = way.pixels;
                sessionOptions.layer = way.layer;
                standin::HostSession session(std::move(sessionOptions));
                std::string reason;
                if (!session.LoadPlugin(plugin, &reason) || !session.OpenDocument(model, &reason)) {
                    std::fprintf(stderr, "objsoak: %s: %s\n", standin::Utf8(model).c_str(), reason.c_str());
                    return false;
                }
                const standin::OpenOutcome outcome = session.Open();
                ++round->opens;
                ++round->statuses[outcome.status];
                for (const std::string& fault : session.observed().faults) {
                    if (++tally->faults <= 20) {
                        std::fprintf(stderr, "objsoak: %s (%s): host fault: %s\n", standin::Utf8(model).c_str(),
                                     way.name, fault.c_str());
                    }
                }
            }
            // The session has freed the plug-in.
            if (const std::wstring module = options.unload ? LingeringModule(plugin) : std::wstring();
                !module.empty() && ++tally->lingering <= 20) {
                std::fprintf(stderr, "objsoak: %s (%s): %s still loaded after the plug-in was freed\n",
                             standin::Utf8(model).c_str(), way.name, standin::Utf8(module).c_str());
            }
        }
    }
    return true;
}

void PrintRound(int32_t index, const Round& round) {
    std::string statuses;
    for (const auto& [status, count] : round.statuses) {
        statuses += " " + std::to_string(status) + "x" + std::to_string(count);
    }
    std::printf("round %d: %d opens (status x opens:%s), private %.1f MiB, %u handles, %lld host handles live\n",
                index + 1, round.opens, statuses.c_str(), MiB(round.usage.privateBytes), round.usage.handles,
                static_cast<long long>(standin::LiveHandleCount()));
    std::fflush(stdout);
}

// Every round in turn; false when one could not run or be measured.
bool RunRounds(const soak::Options& options, const std::vector<std::wstring>& models, const std::wstring& plugin,
               std::vector<Round>* rounds, Tally* tally) {
    for (int32_t r = 0; r < options.rounds; ++r) {
        Round round;
        if (!RunRound(options, models, plugin, &round, tally)) return false;
        if (!soak::MeasureProcess(&round.usage)) {
            std::fprintf(stderr, "objsoak: the system does not tell the process's memory and handles\n");
            return false;
        }
        PrintRound(r, round);
        rounds->push_back(std::move(round));
    }
    return true;
}

// Compares the last round with the first; 0 when the process stayed flat.
int Verdict(const soak::Options& options, const std::vector<Round>& rounds, const Tally& tally) {
    const soak::ProcessUsage& first = rounds.front().usage;
    const soak::ProcessUsage& last = rounds.back().usage;
    std::printf("private memory: %.1f MiB after round 1, %.1f MiB after round %d (%+.1f%%)\n", MiB(first.privateBytes),
                MiB(last.privateBytes), options.rounds, Growth(first.privateBytes, last.privateBytes));
    std::printf("handles: %u after round 1, %u after round %d (%+.1f%%)\n", first.handles, last.handles, options.rounds,
                Growth(first.handles, last.handles));
    std::printf("next thread-local slot: %u after round 1, %u after round %d\n", first.nextTlsSlot, last.nextTlsSlot,
                options.rounds);
    // A few handles and pages come and go with the system's own work.
    const bool memoryFlat = soak::WithinGrowth(first.privateBytes, last.privateBytes, options.percent, 1u << 20);
    const bool handlesFlat = soak::WithinGrowth(first.handles, last.handles, options.percent, 4);
    const bool hostClean = standin::LiveHandleCount() == 0 && tally.faults == 0;
    // A module that is freed must give back every slot it took.
    const bool slotsKept = !options.unload || last.nextTlsSlot == first.nextTlsSlot;
    if (tally.lingering > 0) {
        std::printf("objsoak: %d opens left a module loaded after the plug-in was freed\n", tally.lingering);
    }
    if (!memoryFlat) std::printf("objsoak: private memory grew by more than %.1f%%\n", options.percent);
    if (!handlesFlat) std::printf("objsoak: handles grew by more than %.1f%%\n", options.percent);
    if (!hostClean) {
        std::printf("objsoak: %d host faults, %lld host handles live\n", tally.faults,
                    static_cast<long long>(standin::LiveHandleCount()));
    }
    if (!slotsKept) {
        std::printf("objsoak: the freed plug-in left %u thread-local slots\n", last.nextTlsSlot - first.nextTlsSlot);
    }
    return memoryFlat && handlesFlat && hostClean && slotsKept && tally.lingering == 0 ? 0 : 1;
}

int Run(const soak::Options& options) {
    const std::vector<std::wstring> models = SelectModels(options);
    if (models.empty()) {
        std::fprintf(stderr, "objsoak: no .obj files under %s\n", standin::Utf8(options.folder).c_str());
        return 1;
    }

    // The host keeps the plug-in loaded for the whole run, as an application
    // does, so that the plug-in's module-wide state lives through every open;
    // with --unload each open's session frees it, as a host that frees idle
    // plug-ins does, and the host holds nothing of its own, so the support
    // library and the runtime go with the plug-in.
    const std::wstring plugin = options.plugin.empty() ? standin::BesideExecutable(L"objformat.dll") : options.plugin;
    const HMODULE kept = options.unload ? nullptr : LoadLibraryExW(plugin.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!options.unload && kept == nullptr) {
        std::fprintf(stderr, "objsoak: cannot load %s\n", standin::Utf8(plugin).c_str());
        return 1;
    }
    std::printf("objsoak: %zu models, %zu ways, %d rounds\n", models.size(), std::size(kWays), options.rounds);
    std::vector<Round> rounds;
    Tally tally;
    const bool ran = RunRounds(options, models, plugin, &rounds, &tally);
    // Freed before the verdict, which counts what the host still holds.
    if (kept != nullptr) FreeLibrary(kept);
    return ran ? Verdict(options, rounds, tally) : 1;
}

}  // namespace

// Exit codes: 2 for a command line that cannot be used, 1 for a run that failed or found growth or
// faults, 0 for a good run or the help text.
int wmain(int argc, wchar_t** argv) {
    // Binary mode keeps the C runtime from turning each line feed into a carriage return and line
    // feed, so the UTF-8 bytes go out as written.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    soak::Options options;
    std::string reason;
    if (!soak::ParseOptions(std::vector<std::wstring>(argv + 1, argv + argc), &options, &reason)) {
        std::fprintf(stderr, "objsoak: %s\n", reason.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(soak::kUsage, stdout);
        return 0;
    }
    return Run(options);
}
