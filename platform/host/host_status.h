// Statuses that cross the host boundary: the host's own, answered by its
// routines and by PLUGIN.dll, and the plug-in protocol's, which the host
// names when it reports a failed open.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

enum HostStatus : int16_t {
    hostNoError = 0,
    hostIOError = -36,
    hostEndOfFile = -39,
    hostBadPosition = -40,      // a file position before the start, or beyond 32 bits
    hostBadParameter = -50,     // a null pointer, an unknown mode, a token or id the host never gave
    hostBadFileRef = -51,       // a file reference that is not an open file
    hostOutOfMemory = -108,
    hostServiceMissing = -192,  // no service of that name and version
};

// "errCannotRead (-30501)", "hostBadFileRef (-51)", or "status 17" for a
// value without a name.
std::string StatusText(int16_t status);

}  // namespace standin
