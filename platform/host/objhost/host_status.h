// The names of the statuses that cross the host boundary (protocol/status.h),
// as the stand-in host reports a failed open.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/status.h"

namespace standin {

// "errCannotRead (-30501)", "hostBadFileRef (-51)", or "status 17" for a
// value without a name.
std::string StatusText(int16_t status);

}  // namespace standin
