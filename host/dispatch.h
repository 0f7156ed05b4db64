// Runs the handler of one selector and answers its status. Nothing thrown
// by a handler gets past here: the host sees errBadParameters instead.
#pragma once

#include <cstdint>

#include "host/plugin_globals.h"

// The selectors the plug-in refers to by name elsewhere; the dispatch maps
// every value 0 to 19 to its handler.
enum Selector : int16_t {
    kSelectorAbout = 0,
    kSelectorReadStart = 2,
    kSelectorReadContinue = 3,
    kSelectorReadFinish = 4,
    kSelectorChooseSize = 6,
};

void Dispatch(int16_t selector, void* record, PluginGlobals& globals, int16_t* status);
