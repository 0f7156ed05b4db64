// Runs the handler of one selector and answers its status.
#pragma once

#include <cstdint>

#include "entry/collaborators.h"
#include "entry/plugin_globals.h"

void Dispatch(int16_t selector, void* record, PluginGlobals& globals, int16_t* status,
              const Collaborators& collaborators);
