#include "platform/host/host_status.h"

#include <array>
#include <utility>

namespace standin {

namespace {

// Where the two share a value (errOutOfMemory and hostOutOfMemory), the
// plug-in's name is the one a user reads in its messages.
constexpr std::array<std::pair<int16_t, const char*>, 12> kNames{{
    {hostNoError, "noError"},
    {errBadParameters, "errBadParameters"},
    {errCannotRead, "errCannotRead"},
    {errUserCancelled, "errUserCancelled"},
    {errOutOfMemory, "errOutOfMemory"},
    {errHostInsufficient, "errHostInsufficient"},
    {hostIOError, "hostIOError"},
    {hostEndOfFile, "hostEndOfFile"},
    {hostBadPosition, "hostBadPosition"},
    {hostBadParameter, "hostBadParameter"},
    {hostBadFileRef, "hostBadFileRef"},
    {hostServiceMissing, "hostServiceMissing"},
}};

}  // namespace

std::string StatusText(int16_t status) {
    for (const auto& [value, name] : kNames) {
        if (value == status) return std::string(name) + " (" + std::to_string(status) + ")";
    }
    return "status " + std::to_string(status);
}

}  // namespace standin
