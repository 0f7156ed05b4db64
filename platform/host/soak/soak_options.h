// The command line of objsoak.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

struct Options {
    std::wstring folder;   // models are the *.obj files under it, in path order
    std::wstring plugin;   // empty: objformat.dll beside objsoak.exe
    int32_t rounds = 20;   // every model is opened once in each way per round
    int32_t every = 1;     // take every n-th model only
    double percent = 5.0;  // allowed growth from the first round to the last
    bool unload = false;   // free the plug-in after each open, as a host does when idle
    bool help = false;
};

extern const char kUsage[];

// False with a one-line reason for an unknown option, a bad value or no folder.
bool ParseOptions(const std::vector<std::wstring>& arguments, Options* options, std::string* reason);

}  // namespace soak
