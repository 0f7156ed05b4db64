// Any bytes as an MTL library, read into a scene that already has materials
// of its own, as a library read in the middle of an OBJ file finds it.
#include "fuzz/fuzz_scene.h"
#include "reader/mtl_parser.h"
#include "reader/scene_building.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* stream = OpenBytes(data, size);
    if (stream == nullptr) return 0;
    Scene* scene = NewFuzzScene();
    if (FindOrAddMaterial(*scene, kDefaultMaterialName) != nullptr && FindOrAddMaterial(*scene, "red") != nullptr) {
        OBJParseContext context = FuzzContext(scene, data, size);
        if (ParseMTLStream(context, stream)) CheckScene(*scene);
    }
    std::fclose(stream);
    FreeScene(scene);
    return 0;
}
