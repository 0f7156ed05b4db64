// What objhost shows of the scene descriptor that the plug-in lent to the
// 3D-layer record: the tree as JSON on request, and one summary line.
#pragma once

#include <string>

#include "platform/host/objhost/objhost_options.h"
#include "platform/host/session/host_session.h"

namespace objhost {

// Reads the lent descriptor while it is alive (between read continue and
// read finish): writes the JSON that the options ask for and answers the
// summary line; a line saying why there is none when nothing usable was
// lent. False with a reason when the JSON cannot be written.
bool ShowReceivedDescriptor(standin::HostSession& session, const Options& options, std::string* summary,
                            std::string* reason);

}  // namespace objhost
