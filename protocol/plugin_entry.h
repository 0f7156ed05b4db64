// The plug-in's one export as the host calls it, and the selectors it takes.
#pragma once

#include <cstdint>

#include "protocol/calling_convention.h"

// ENTRYPOINT1: the selector, the host's record for it (the About record for
// selector 0, else the format record), the slot the host keeps for the
// plug-in between calls (0 before the first) and the status the call answers.
using EntryPointProc = void(HOSTCALL*)(int16_t selector, void* record, intptr_t* data, int16_t* result);
inline constexpr char kEntryPointExport[] = "ENTRYPOINT1";

// Every selector of the protocol, 0 to 19. The host's meaning of a step is
// the host's; a name says what the step asks of this plug-in, and where two
// steps ask the same or nothing at all (the ignored ones), their numbers tell
// them apart. Every other value, negative or 20 and above, is taken like
// kSelectorIgnored17.
enum Selector : int16_t {
    kSelectorAbout = 0,
    kSelectorPrepare = 1,
    kSelectorReadStart = 2,
    kSelectorReadContinue = 3,
    kSelectorReadFinish = 4,
    kSelectorMemoryRequest = 5,
    kSelectorChooseSize = 6,
    kSelectorIgnored7 = 7,
    kSelectorIgnored8 = 8,
    kSelectorClearData = 9,
    kSelectorEstimate10 = 10,
    kSelectorIgnored11 = 11,
    kSelectorEstimate12 = 12,
    kSelectorForgetBuffer = 13,
    kSelectorIgnored14 = 14,
    kSelectorIgnored15 = 15,
    kSelectorIgnored16 = 16,
    kSelectorIgnored17 = 17,
    kSelectorPropertyQuery = 18,
    kSelectorIgnored19 = 19,
};
inline constexpr int kSelectorCount = 20;
