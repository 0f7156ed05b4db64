// The scene's materials, each with its seven texture-map slots, as the
// 'mtll' list of the scene descriptor.
#pragma once

#include "descriptor/descriptor_service_pair.h"
#include "scene/scene.h"

// Stores 'mtll' into the top-level descriptor: one 'mtlo' object per
// material, in the scene's order. False, storing nothing, when the host
// made no list or object.
bool WriteMaterialList(const DescriptorServices& services, DescriptorRef top, const Scene& scene);

// Appends one material per item of 'mtll' to the scene's materials, also for
// items that are no material, so that faces' material indices stay aligned.
// False when memory ran out.
bool ReadMaterialList(const DescriptorServices& services, DescriptorRef top, Scene& scene);
