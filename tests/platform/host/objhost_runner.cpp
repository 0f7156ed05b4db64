#include "tests/platform/host/objhost_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/host/process/module_path.h"
#include "tests/platform/host/scratch_files.h"

namespace platform_test {

using standin::BesideExecutable;

std::string ReadAll(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace {

HANDLE Inheritable(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
}

}  // namespace

Outcome RunObjhost(const std::vector<std::wstring>& arguments, void (*whileRunning)(DWORD)) {
    std::wstring command = L"\"" + BesideExecutable(L"objhost.exe") + L"\"";
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    const std::wstring outPath = ScratchPath(L"objhost.out"), errPath = ScratchPath(L"objhost.err");
    HANDLE out = Inheritable(outPath), err = Inheritable(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Outcome run;
    // A child that is to be interrupted gets a console of its own to be interrupted on.
    const DWORD flags = whileRunning != nullptr ? CREATE_NEW_CONSOLE : 0;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start objhost.exe (error " << GetLastError() << ")";
        run.exitCode = ~DWORD{0};
    } else {
        if (whileRunning != nullptr) whileRunning(process.dwProcessId);
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "objhost.exe did not end";
            TerminateProcess(process.hProcess, 99);
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

}  // namespace platform_test
