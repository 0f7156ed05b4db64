// The host's scripting-parameters record and its descriptor routines, as
// the host lays them out; the plug-in's offset view (host_record_fields.h)
// takes its places from these declarations.
//
// The host keeps the parameters of the last recorded open as a descriptor:
// a handle holding (key, integer) entries. PLUGIN.dll opens that descriptor
// with the read routines, or makes a new one with the write routines, and
// lets the plug-in read or put keys in between. Tokens are the host's; a
// plug-in only passes them back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/host_handle.h"
#include "protocol/host_routines.h"
#include "protocol/play_mode.h"

static_assert(sizeof(void*) == 4, "the host's records are laid out for the 32-bit process");

struct ReadRoutines {
    // A token over the descriptor's entries, in order; null when the
    // descriptor is not one the host made.
    OpenReadProc openRead;
    CloseReadProc closeRead;
    void* reserved8;
    // Moves to the next entry; nonzero while there was one. The two last
    // arguments are unused and may be null.
    NextKeyProc nextKey;
    // The integer of the entry that nextKey moved to.
    GetIntegerProc getInteger;
};
static_assert(offsetof(ReadRoutines, openRead) == 0);
static_assert(offsetof(ReadRoutines, closeRead) == 4);
static_assert(offsetof(ReadRoutines, nextKey) == 12);
static_assert(offsetof(ReadRoutines, getInteger) == 16);

struct WriteRoutines {
    OpenWriteProc openWrite;
    // Ends the token; on success *descriptor is a new handle holding what was put.
    CloseWriteProc closeWrite;
    void* reserved8;
    // A key put twice keeps its first place and takes the later value.
    PutIntegerProc putInteger;
};
static_assert(offsetof(WriteRoutines, openWrite) == 0);
static_assert(offsetof(WriteRoutines, closeWrite) == 4);
static_assert(offsetof(WriteRoutines, putInteger) == 12);

struct ScriptParams {
    uint8_t reserved0[2];
    int16_t playMode;
    int16_t recordMode;
    uint8_t reserved6[2];
    HostHandle descriptor;  // the stored parameters, or null when there are none
    const WriteRoutines* writeRoutines;
    const ReadRoutines* readRoutines;
};
static_assert(offsetof(ScriptParams, playMode) == 2);
static_assert(offsetof(ScriptParams, recordMode) == 4);
static_assert(offsetof(ScriptParams, descriptor) == 8);
static_assert(offsetof(ScriptParams, writeRoutines) == 12);
static_assert(offsetof(ScriptParams, readRoutines) == 16);
