// Any bytes as an OBJ file: the parse ends with a scene that hangs together,
// and everything it allocated is released.
#include "fuzz/fuzz_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::FILE* stream = OpenBytes(data, size);
    if (stream == nullptr) return 0;
    Scene* scene = NewFuzzScene();
    OBJParseContext context = FuzzContext(scene, data, size);
    if (ParseOBJStream(context, stream)) CheckScene(*scene);
    std::fclose(stream);
    FreeScene(scene);
    return 0;
}
