// One call of the host's file-format protocol: brackets the calls that may
// show a dialog with the support library's dialog service, keeps the
// plug-in's globals in the host's data slot and dispatches the selector.
#pragma once

#include <cstdint>

void RunEntryPoint(int16_t selector, void* record, intptr_t* data, int16_t* result);
