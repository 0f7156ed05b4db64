// One renderer lifetime, from command 100 to command 102: the runtime
// instance that draws it, whether that instance has read the scene, the
// scene's bounds, and the files the runtime had the bridge read for it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/runtime_instance.h"

struct Renderer {
    RuntimeInstance* instance = nullptr;
    uint8_t sceneReady = 0;
    double renderValue = 0.0;  // property 34 is handed its address
    double cornerA[3] = {};
    double cornerB[3] = {};
    double sceneCentre[3] = {};
    // The runtime reads these through its file streams until the renderer ends.
    std::vector<std::unique_ptr<uint8_t[]>> fileBuffers;
};
