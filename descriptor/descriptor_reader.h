// Rebuilds a scene from a scene descriptor handle of the kind that
// WriteSceneDescriptor makes: the same keys, types, classes and nesting.
#pragma once

#include <cstdint>

#include "protocol/descriptor_services.h"
#include "scene/scene.h"

// Answers 1 with a new scene at *scene, owned by the caller (FreeScene);
// answers 0 with nothing stored when memory ran out or the handle holds no
// tree. Keys a descriptor lacks leave their fields 0. The pages of a large
// mesh's blocks are touched and its faces given their lists on up to four
// threads of the read's own, all ended when it answers; the services are
// called on the calling thread alone.
int16_t ReadSceneDescriptor(const DescriptorService* descriptorService, const ListService* listService,
                            HostHandle handle, Scene** scene);
