#include "platform/host/host_status.h"

#include <array>
#include <utility>

namespace standin {

namespace {

// -108 and -128 are the same values in the host's and the plug-in's terms;
// the plug-in's names are the ones a user reads in its messages.
constexpr std::array<std::pair<int16_t, const char*>, 12> kNames{{
    {hostNoError, "noError"},
    {-30500, "errBadParameters"},
    {-30501, "errCannotRead"},
    {-128, "errUserCancelled"},
    {-108, "errOutOfMemory"},
    {-30900, "errHostInsufficient"},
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
