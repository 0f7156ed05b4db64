#include "tests/platform/host/platform_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/host/process/module_path.h"
#include "tests/platform/host/fixture_plugin.h"

namespace platform_test {

namespace {

// The act of the session that is calling in; sessions call one at a time.
PluginAct currentAct;

void HOSTCALL ForwardToAct(int16_t selector, void* record, int16_t* result) {
    currentAct(selector, *static_cast<FormatRecord*>(record), result);
}

}  // namespace

std::unique_ptr<standin::HostSession> ActingSession(PluginAct act, standin::SessionOptions options) {
    auto session = std::make_unique<standin::HostSession>(std::move(options));
    std::string reason;
    if (!session->LoadPlugin(standin::BesideExecutable(L"fixture_plugin.dll"), &reason)) {
        ADD_FAILURE() << reason;
        return nullptr;
    }
    if (!session->OpenDocument(ScratchFile(L"scene.obj", "v 0 0 0\n"), &reason)) {
        ADD_FAILURE() << reason;
        return nullptr;
    }
    auto setHandler = reinterpret_cast<FixtureSetHandlerProc>(
        reinterpret_cast<void*>(GetProcAddress(session->module(), "FixtureSetHandler")));
    if (setHandler == nullptr) {
        ADD_FAILURE() << "fixture_plugin.dll exports no FixtureSetHandler";
        return nullptr;
    }
    currentAct = std::move(act);
    setHandler(ForwardToAct);
    return session;
}

}  // namespace platform_test
