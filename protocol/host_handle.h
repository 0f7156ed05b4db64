// The host's memory as it lends it: handles and buffer identifiers.
#pragma once

#include <cstdint>

// A host handle: the address of a master pointer to a block, so that the
// block can move while the handle stays the same. Every handle of the
// protocol (the plug-in's globals, the size parameters, the scene
// descriptor, stored scripting parameters) has this one type; what a block
// holds is known only to whoever made it.
using HostHandle = void**;

// A host buffer identifier; 0 is none.
using BufferId = uint32_t;
