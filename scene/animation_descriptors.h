// The animation hierarchy as the 'KeFL' list of the scene descriptor: nodes
// with their pivot, transformation and tracks, tracks with their keys.
#pragma once

#include <cstdint>

#include "scene/descriptor_service_pair.h"
#include "scene/scene.h"

// Stores 'KeFL' into the top-level descriptor: one 'KeCS' object per node.
// False, storing nothing, when the host made no list or object.
bool WriteAnimationList(const DescriptorServices& services, DescriptorRef top, const Scene& scene);

// Builds the track's descriptor at *track (the caller puts it into a track
// list) and answers 1; answers 0 with *track 0, leaving nothing behind,
// when the host made no list or object.
int16_t WriteTrackDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                             const AnimTrack* track, DescriptorRef* trackDescriptor);

// Appends one node per 'KeCS' object of 'KeFL' to the scene's nodes. False
// when memory ran out; what was appended stays for the caller to release.
bool ReadAnimationList(const DescriptorServices& services, DescriptorRef top, Scene& scene);
