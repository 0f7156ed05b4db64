#include "tests/platform/platform_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/host/module_path.h"
#include "tests/platform/fixture_plugin.h"

namespace platform_test {

namespace {

// The act of the session that is calling in; sessions call one at a time.
PluginAct currentAct;

void __cdecl ForwardToAct(int16_t selector, void* record, int16_t* result) {
    currentAct(selector, *static_cast<standin::FormatRecord*>(record), result);
}

std::wstring ScratchFolder() {
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp, length) + L"objfmt-platform-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

std::wstring ScratchPath(const std::wstring& name) {
    static const std::wstring folder = ScratchFolder();
    return folder + name;
}

std::wstring ScratchFile(const std::wstring& name, const std::string& content) {
    const std::wstring path = ScratchPath(name);
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    return path;
}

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
