// What read continue builds on: the OBJ reader, the descriptor writer with
// the host's descriptor services, and the scene model. Each is linked in
// from its own library.
#pragma once

#include "reader/obj_reader.h"
#include "scene/descriptor_services.h"
#include "scene/descriptor_writer.h"
#include "scene/scene.h"
