/*
 * Lets a test's function answer the calls that a session makes to its plug-in, and keeps the files
 * this needs in a scratch folder. ActingSession loads fixture_plugin.dll, opens a small scene.obj
 * and hands the DLL a forwarder that runs the act. The act lives in one variable for the whole
 * process, so a later ActingSession replaces it for earlier sessions too.
 */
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

void HOSTCALL ForwardToAct(int16_t selector, void* record, int16_t* result) {
    currentAct(selector, *static_cast<FormatRecord*>(record), result);
}

// A folder of this process's own in the temporary folder, emptied and
// removed when the process ends.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        // GetTempPathW answers a path that ends in a backslash, so the folder's name can follow
        // directly.
        path = std::wstring(temp, length) + L"objfmt-platform-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW((path + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            // The search has to be closed and the files gone before the folder is removed, as
            // RemoveDirectoryW takes only an empty folder.
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring path;
};

}  // namespace

std::wstring ScratchPath(const std::wstring& name) {
    // Made on first use and destroyed at process exit, so all scratch files share one folder.
    static const ScratchFolder folder;
    return folder.path + name;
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
    // The act is stored before the handler is set, because calling an empty std::function throws.
    currentAct = std::move(act);
    setHandler(ForwardToAct);
    return session;
}

}  // namespace platform_test
