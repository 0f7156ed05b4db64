// One call of the host's file-format protocol: brackets the calls that may
// show a dialog with the support library's dialog service, keeps the
// plug-in's globals in the host's data slot and dispatches the selector.
#pragma once

#include <cstdint>

#include "entry/collaborators.h"

// What ENTRYPOINT1 runs, its arguments as the host gives them. Nothing
// thrown gets out: whatever escapes answers errBadParameters, and the
// dialog service opened for the call is closed all the same.
void RunEntryPoint(int16_t selector, void* record, intptr_t* data, int16_t* result,
                   const Collaborators& collaborators) noexcept;
