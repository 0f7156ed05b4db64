// Any bytes as an OBJ file: the parse ends with a scene that hangs together,
// everything it allocated is released, and reading the bytes in tiny chunks
// on two threads, or cutting every line into words before reading it, gives
// the same scene as reading them line by line.
#include <string>

#include "fuzz/fuzz_scene.h"
#include "tests/scenes/scene_compare.h"

namespace {

// The scene of the bytes, or null when the parse failed.
Scene* Parse(const uint8_t* data, std::size_t size, int threads, std::size_t chunkSize, bool inPlace = true) {
    std::FILE* stream = OpenBytes(data, size);
    if (stream == nullptr) return nullptr;
    Scene* scene = NewFuzzScene();
    OBJParseContext context = FuzzContext(scene, data, size);
    context.settings.threads = threads;
    context.settings.chunkSize = chunkSize;
    context.settings.readInPlace = inPlace;
    const bool parsed = ParseOBJStream(context, stream);
    std::fclose(stream);
    if (parsed) return scene;
    FreeScene(scene);
    return nullptr;
}

// Releases `other`, which must hold the scene that `expected` holds.
void ExpectSame(const Scene& expected, Scene* other, const char* what) {
    Check(other != nullptr, what);
    const std::string difference = SceneDifference(expected, *other);
    if (!difference.empty()) std::fprintf(stderr, "%s: %s\n", what, difference.c_str());
    Check(difference.empty(), what);
    FreeScene(other);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Scene* lineByLine = Parse(data, size, 1, 0);
    if (lineByLine == nullptr) return 0;
    CheckScene(*lineByLine);
    // The chunk size is chosen by the input, down to one byte.
    ExpectSame(*lineByLine, Parse(data, size, 2, 1 + data[0] % 29), "chunked parse");
    ExpectSame(*lineByLine, Parse(data, size, 1, 0, false), "word-by-word parse");
    FreeScene(lineByLine);
    return 0;
}
