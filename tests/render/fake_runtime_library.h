// A stand-in for the system calls of the runtime loader: a host executable
// at a path the test chooses, a current directory, and libraries that exist
// at chosen full paths with both exports (the recording runtime's), one, or
// none. Every call that changes something is recorded as a line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "protocol/runtime_instance.h"
#include "render/runtime_library.h"
#include "tests/render/narrow_text.h"

enum class FakeExports { Both, CreateOnly, None };

struct FakeSystemState {
    std::u16string executablePath = u"C:\\App\\host.exe";
    bool executablePathAvailable = true;
    std::u16string currentDirectory = u"C:\\Work\\";
    std::map<std::u16string, FakeExports> libraries;  // by full path
    // The exports a library with both answers: the recording runtime's
    // unless a test names others.
    CreateInstanceProc createEntry = nullptr;
    RetireInstanceProc retireEntry = nullptr;
    int loadedLibraries = 0;
    std::vector<std::string> events;  // "cd PATH", "load PATH", "free"
};

FakeSystemState& FakeSystem();
// Installs the fake with a fresh state and a fresh recording runtime, and
// puts the build's own system back at the end of the test.
class FakeSystemScope {
public:
    FakeSystemScope();
    ~FakeSystemScope();
    FakeSystemScope(const FakeSystemScope&) = delete;
    FakeSystemScope& operator=(const FakeSystemScope&) = delete;
};
