// What the platform tests share: scratch files and host sessions over the
// tests' own plug-in.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/session/host_session.h"
#include "tests/platform/host/scratch_files.h"

namespace platform_test {

// What a test does in the plug-in's place: it gets each call's selector,
// the format record and the status to answer.
using PluginAct = std::function<void(int16_t selector, FormatRecord& record, int16_t* result)>;

// A session over fixture_plugin.dll whose calls `act` answers, with a
// document of a few bytes open. Fails the test and answers null when the
// plug-in cannot be loaded.
std::unique_ptr<standin::HostSession> ActingSession(PluginAct act, standin::SessionOptions options = {});

}  // namespace platform_test
