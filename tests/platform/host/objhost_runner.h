// objhost.exe run as a user runs it, from a test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace platform_test {

struct Outcome {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadAll(const std::wstring& path);

// Runs objhost.exe (beside the test) with `arguments`; `whileRunning` gets
// the child's process identifier before the run is waited for. A run that
// does not end within a minute fails the test and is ended.
Outcome RunObjhost(const std::vector<std::wstring>& arguments, void (*whileRunning)(DWORD) = nullptr);

}  // namespace platform_test
