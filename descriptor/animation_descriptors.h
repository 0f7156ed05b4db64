// The animation hierarchy as the 'KeFL' list of the scene descriptor: nodes
// with their pivot, transformation and tracks, tracks with their keys.
#pragma once

#include <cstdint>

#include "descriptor/descriptor_service_pair.h"
#include "scene/scene.h"

// Stores 'KeFL' into the top-level descriptor: one 'KeCS' object per node.
// False, storing nothing, when the host made no list or object.
bool WriteAnimationList(const DescriptorServices& services, DescriptorRef top, const Scene& scene);

// Builds the track's descriptor at *track (the caller puts it into a track
// list) and answers 1; answers 0 with *track 0, leaving nothing behind,
// when the host made no list or object.
int16_t WriteTrackDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                             const AnimTrack* track, DescriptorRef* trackDescriptor);

// Fills `track` from its descriptor and gives it `keyCount` keys (cleared
// where the descriptor has no key object). Answers 1, or 0 when the key
// array cannot be allocated or the host hands back no list or key object
// that is there.
int16_t ReadTrackDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                            AnimTrack* track, DescriptorRef trackDescriptor);

// Appends one node per 'KeCS' object of 'KeFL' to the scene's nodes. False
// when memory ran out; what was appended stays for the caller to release.
bool ReadAnimationList(const DescriptorServices& services, DescriptorRef top, Scene& scene);
