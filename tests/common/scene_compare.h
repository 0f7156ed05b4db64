// Two scenes compared field by field and array by array, byte for byte;
// the addresses of arrays and list links are not compared. Without a test
// framework, so that fuzz targets compare as tests do.
#pragma once

#include <string>

#include "scene/scene.h"

// Empty when the scenes are the same, else where they first differ.
std::string SceneDifference(const Scene& expected, const Scene& actual);
