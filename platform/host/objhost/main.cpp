// objhost: the stand-in host on the command line. It loads the plug-in,
// opens one OBJ file through selectors 1 to 4 as the host does, and writes
// the document as PNG.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>

#include <atomic>
#include <optional>
#include <utility>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/objhost/host_status.h"
#include "platform/host/objhost/objhost_options.h"
#include "platform/host/objhost/progress_bar.h"
#include "platform/host/objhost/received_descriptor.h"
#include "platform/host/objhost/recorded_action.h"
#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "protocol/play_mode.h"
#include "protocol/plugin_entry.h"

namespace {

// The session that Ctrl-C stops; the console handler runs on a thread of its own.
std::atomic<standin::HostSession*> interruptible{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    standin::HostSession* session = interruptible.load();
    if (session == nullptr) return FALSE;
    // The first Ctrl-C asks the plug-in to stop; a second one ends the host.
    interruptible.store(nullptr);
    session->RequestAbort();
    return TRUE;
}

void Say(const std::string& line) { std::fprintf(stderr, "objhost: %s\n", line.c_str()); }

const char* SelectorName(int16_t selector) {
    switch (selector) {
        case kSelectorPrepare: return "prepare";
        case kSelectorReadStart: return "read start";
        case kSelectorReadContinue: return "read continue";
        case kSelectorReadFinish: return "read finish";
        default: return "selector";
    }
}

// The stages that the plug-in's calls into the host reveal, in the order they run.
void ReportStages(const standin::StageTimes& stages) {
    const std::pair<const char*, const std::optional<double>*> named[] = {
        {"parse", &stages.parse},
        {"descriptor", &stages.descriptor},
        {"scene release", &stages.sceneRelease},
        {"read back", &stages.readBack},
        {"scene preparation", &stages.scenePreparation},
        {"drawing", &stages.drawing},
        {"after drawing", &stages.afterDrawing},
    };
    std::string line = "stages:";
    for (const auto& [name, time] : named) {
        if (!time->has_value()) continue;
        char part[64];
        std::snprintf(part, sizeof part, " %s %.1f ms,", name, **time);
        line += part;
    }
    if (line.back() == ',') line.pop_back();
    Say(line);
}

void ReportVerbose(const standin::Observations& observed) {
    for (const standin::CallRecord& call : observed.calls) {
        char line[160];
        std::snprintf(line, sizeof line, "%s: %s in %.1f ms", SelectorName(call.selector),
                      standin::StatusText(call.status).c_str(), call.milliseconds);
        Say(line);
    }
    ReportStages(standin::DeriveStageTimes(observed.timeline));
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        char line[80];
        std::snprintf(line, sizeof line, "peak memory %.1f MiB", memory.PeakWorkingSetSize / 1048576.0);
        Say(line);
    }
}

// Whether a window can be shown at all: under Wine without an X display
// every window fails, and a dialog would answer only an error.
bool DisplayAvailable() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (probe == nullptr) return false;
    DestroyWindow(probe);
    return true;
}

// An open the user has to answer: no size from the host, the pixels or a
// replayed action, and a play mode that allows the dialog.
bool AsksUserForSize(const objhost::Options& options) {
    if (options.pixels || options.columns > 0 || options.playMode == kPlayNoDialog) return false;
    return options.replayFrom.empty() || options.playMode == kPlayShowDialog;
}

const char kNoDisplay[] =
    "no display to show the image-size dialog on: give --size WxH, --replay ACTION.json or --play-mode 2";

std::wstring PluginPath(const objhost::Options& options) {
    return options.plugin.empty() ? standin::BesideExecutable(L"objformat.dll") : options.plugin;
}

int ShowAbout(const objhost::Options& options) {
    if (!DisplayAvailable()) {
        Say("no display to show the About box on");
        return 1;
    }
    standin::HostSession session;
    std::string reason;
    const std::wstring plugin = PluginPath(options);
    if (!session.LoadPlugin(plugin, &reason)) {
        Say(objhost::Utf8(plugin) + ": " + reason);
        return 1;
    }
    // Selector 0 while the data slot is empty: the About box, no status of its own.
    const int16_t status = session.Call(0);
    for (const std::string& fault : session.observed().faults) Say("host fault: " + fault);
    if (status != 0) {
        Say("about: " + standin::StatusText(status));
        return 1;
    }
    return 0;
}

int Run(const objhost::Options& options) {
    objhost::ProgressBar bar;
    standin::SessionOptions sessionOptions;
    sessionOptions.requestedColumns = options.columns;
    sessionOptions.requestedRows = options.rows;
    sessionOptions.renderPixels = options.pixels;
    sessionOptions.layer = options.layer ? standin::LayerMode::Record : standin::LayerMode::Marker;
    sessionOptions.playMode = options.playMode;
    sessionOptions.onProgress = [&bar](const char* stage, int32_t done, int32_t total) { bar.Show(stage, done, total); };
    std::string summary;
    std::string descriptorFailure;
    sessionOptions.onReadContinued = [&](standin::HostSession& open) {
        bar.Clear();
        objhost::ShowReceivedDescriptor(open, options, &summary, &descriptorFailure);
    };
    standin::HostSession session(std::move(sessionOptions));

    std::string reason;
    if (!session.OpenDocument(options.input, &reason)) {
        Say(objhost::Utf8(options.input) + ": " + reason);
        return 1;
    }
    if (!options.replayFrom.empty()) {
        std::vector<standin::ScriptEntry> replayed;
        if (!objhost::ReadRecordedAction(options.replayFrom, &replayed, &reason)) {
            Say(objhost::Utf8(options.replayFrom) + ": " + reason);
            return 1;
        }
        session.SetStoredParameters(replayed);
    }
    if (AsksUserForSize(options) && !DisplayAvailable()) {
        Say(kNoDisplay);
        return 1;
    }
    const std::wstring plugin = PluginPath(options);
    if (!session.LoadPlugin(plugin, &reason)) {
        Say(objhost::Utf8(plugin) + ": " + reason);
        return 1;
    }

    interruptible.store(&session);
    const standin::OpenOutcome outcome = session.Open();
    interruptible.store(nullptr);
    bar.Clear();

    if (options.verbose) ReportVerbose(session.observed());
    for (const std::string& fault : session.observed().faults) Say("host fault: " + fault);
    if (outcome.selector != 0) {
        // The plug-in answers one status for an unreadable file and for a
        // renderer that did not start; only the second leaves --layer open.
        const bool rowsWanted = !options.layer || options.pixels;
        const char* hint = outcome.selector == 3 && outcome.status == -30501 && rowsWanted
                               ? " (the file could not be read, or the renderer did not start: --layer takes the"
                                 " scene as a 3D layer without rows)"
                               : "";
        Say(std::string(SelectorName(outcome.selector)) + " failed: " + standin::StatusText(outcome.status) + hint);
        return 1;
    }
    if (!descriptorFailure.empty()) {
        Say(descriptorFailure);
        return 1;
    }
    // The summary keeps out of the way of JSON on standard output.
    std::fprintf(options.descriptorOutput == L"-" ? stderr : stdout, "%s%s\n",
                 options.descriptorOutput == L"-" ? "objhost: " : "", summary.c_str());

    if (!options.recordTo.empty()) {
        const std::vector<standin::ScriptEntry> recorded = session.StoredParameters().value_or(std::vector<standin::ScriptEntry>{});
        if (!objhost::WriteRecordedAction(options.recordTo, recorded, &reason)) {
            Say(objhost::Utf8(options.recordTo) + ": " + reason);
            return 1;
        }
    }

    const standin::Document& document = session.document();
    if (session.observed().commits.empty()) Say("no rows were delivered; the document is the 3D layer alone");
    const std::wstring output = options.output.empty() ? objhost::DefaultOutput(options.input) : options.output;
    if (!standin::WritePng(document, output, &reason)) {
        Say(objhost::Utf8(output) + ": " + reason);
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", objhost::Utf8(output).c_str(), document.columns, document.rows);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in LF alone: objhost is run from Linux shells under Wine.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    objhost::Options options;
    std::string reason;
    if (!objhost::ParseOptions(arguments, &options, &reason)) {
        Say(reason);
        return 2;
    }
    if (options.help) {
        std::fputs(objhost::kUsage, stdout);
        return 0;
    }
    if (options.about) return ShowAbout(options);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    return Run(options);
}
