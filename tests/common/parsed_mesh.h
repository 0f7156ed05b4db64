// A large mesh as the parse leaves it, for the tests of its release.
#pragma once

#include <cstdint>

#include "scene/scene.h"

// A mesh of `faceCount` triangles made on a thread that has ended when this
// answers, every face with four index arrays of its own, as the reading
// threads leave them; the caller releases it.
Mesh* ParsedTriangles(int32_t faceCount);
