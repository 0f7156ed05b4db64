#include "tests/entry/probe_plugin.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/host/process/module_path.h"

namespace probe {

ProbeHost::ProbeHost(standin::SessionOptions options) : session_(std::move(options)) {
    std::string reason;
    // ASSERT macros cannot be used in a constructor, so a failed load is recorded and construction
    // still completes.
    if (!session_.LoadPlugin(standin::BesideExecutable(L"objformat_probe.dll"), &reason)) ADD_FAILURE() << reason;
}

// Proc must repeat the export's parameters and HOSTCALL exactly, since the cast hides any mismatch
// from the compiler. A missing export throws with its name instead of calling through null.
template <class Proc>
Proc ProbeHost::Resolve(HMODULE module, const char* name) {
    auto proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (proc == nullptr) throw std::runtime_error(std::string("no export ") + name);
    return proc;
}

void ProbeHost::OpenSomeDocument() {
    std::string reason;
    // The probe's loader only notes the path and never reads the file, so an executable will do as
    // the document.
    if (!session_.OpenDocument(standin::BesideExecutable(L"entry_protocol_test.exe"), &reason)) ADD_FAILURE() << reason;
}

void ProbeHost::SetReader(bool sceneLoads, bool writerSucceeds) {
    Resolve<void(HOSTCALL*)(int32_t, int32_t)>(session_.module(), "ProbeSetReader")(sceneLoads, writerSucceeds);
}

void ProbeHost::SetRenderer(bool starts, bool throwOnBand) {
    Resolve<void(HOSTCALL*)(int32_t, int32_t)>(session_.module(), "ProbeSetRenderer")(starts, throwOnBand);
}

void ProbeHost::SetSizeDialog(bool confirms, int32_t width, int32_t height) {
    Resolve<void(HOSTCALL*)(int32_t, int32_t, int32_t)>(session_.module(), "ProbeSetSizeDialog")(confirms, width, height);
}

std::vector<int16_t> ProbeHost::RenderCommands() {
    auto commands = Resolve<int32_t(HOSTCALL*)(int16_t*, int32_t)>(session_.module(), "ProbeRenderCommands");
    // The first call has capacity 0, so it copies nothing to the null pointer and just returns the
    // count that sizes the vector for the second.
    std::vector<int16_t> out(commands(nullptr, 0));
    commands(out.data(), int32_t(out.size()));
    return out;
}

DialogRuns ProbeHost::Dialogs() {
    DialogRuns runs{};
    Resolve<void(HOSTCALL*)(int32_t*, int32_t*)>(session_.module(), "ProbeDialogRuns")(&runs.sizeDialog, &runs.aboutBox);
    return runs;
}

int32_t ProbeHost::Loads(std::u16string* lastPath) {
    char16_t path[4096];
    // The export ends the path with a terminator even when nothing was loaded, cutting it to 4095
    // units if longer.
    const int32_t loads = Resolve<int32_t(HOSTCALL*)(char16_t*, int32_t)>(session_.module(), "ProbeLoadedPath")(path, 4096);
    if (lastPath != nullptr) *lastPath = path;
    return loads;
}

void ProbeHost::SetAboutBoxThrows(bool throws) {
    Resolve<void(HOSTCALL*)(int32_t)>(session_.module(), "ProbeSetAboutBoxThrows")(throws);
}

SizeDialogValues ProbeHost::SizeDialogOpenedOn() {
    SizeDialogValues values{};
    Resolve<void(HOSTCALL*)(SizeDialogValues*)>(session_.module(), "ProbeSizeDialogOpenedOn")(&values);
    return values;
}

void ProbeHost::FailDialogLibrary(bool fail) {
    // GetModuleHandleW finds only a module that is already in the process; it does not load one.
    Resolve<void(HOSTCALL*)(int32_t)>(GetModuleHandleW(L"PLUGIN.dll"), "StandInSetDialogInitFailure")(fail);
}

DialogLibraryCalls ProbeHost::DialogLibrary() {
    DialogLibraryCalls calls{};
    Resolve<void(HOSTCALL*)(int32_t*, int32_t*)>(GetModuleHandleW(L"PLUGIN.dll"), "StandInDialogCallCounts")(&calls.inits,
                                                                                                         &calls.deinits);
    return calls;
}

const uint8_t* ProbeHost::Globals() {
    // The slot holds a handle, a pointer to the block's pointer, so one dereference reaches the
    // bytes.
    auto handle = reinterpret_cast<HostHandle>(session_.dataSlot());
    return handle != nullptr ? static_cast<const uint8_t*>(*handle) : nullptr;
}

}  // namespace probe
