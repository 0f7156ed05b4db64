// The command line of objhost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/process/system_message.h"

namespace objhost {

struct Options {
    std::wstring input;   // the OBJ file
    std::wstring output;  // the PNG; empty: the input's name with .png, in the current folder
    std::wstring plugin;  // empty: objformat.dll beside objhost.exe
    int32_t columns = 0;  // requested size; 0 = none
    int32_t rows = 0;
    bool pixels = false;
    bool layer = false;
    bool verbose = false;
    bool help = false;
    std::wstring descriptorOutput;  // where the received tree goes as JSON, "-" for stdout; empty: nowhere
    bool descriptorData = false;    // ... with the data blocks decoded
    std::wstring recordTo;          // where the parameters read finish records go as JSON; empty: nowhere
    std::wstring replayFrom;        // recorded parameters to give the open; empty: none
    int16_t playMode = 0;           // 0: a dialog only without parameters, 1: always, 2: never
    bool about = false;             // selector 0 alone: the About box, no file
};

extern const char kUsage[];

// False with a one-line reason for an unknown option, a bad value, a
// missing value or no file (none is needed with -h or --about). Whether the file can be
// read is found out when it is opened.
bool ParseOptions(const std::vector<std::wstring>& arguments, Options* options, std::string* reason);

// The PNG name for an input: its file name with the extension replaced.
std::wstring DefaultOutput(const std::wstring& input);

using standin::Utf8;

}  // namespace objhost
