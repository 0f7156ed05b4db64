// Turns a scene into the host's scene descriptor: one host handle holding
// the whole tree, built through the host's descriptor and list services.
#pragma once

#include <cstdint>

#include "protocol/descriptor_services.h"
#include "scene/scene.h"

// Stores the handle at *where (owned by the caller from then on) and answers
// 1; answers 0 when the scene or `where` is missing, when memory ran out or
// when the services made no handle, with *where left 0.
int16_t WriteSceneDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                             const Scene* scene, HostHandle* where);

// The same, for a caller that is done with the scene: it takes the scene at
// *scene and releases it (FreeScene) once the tree holds everything, before
// the tree is flattened into the handle, so that the scene and the handle
// never take memory at once. *scene is null afterwards, whatever the answer.
int16_t WriteSceneDescriptorAndRelease(const DescriptorService* descriptorService, const ListService* listService,
                                       Scene** scene, HostHandle* where);
