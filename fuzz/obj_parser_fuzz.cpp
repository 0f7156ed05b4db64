// Any bytes as an OBJ file: the parse ends with a scene that hangs together,
// everything it allocated is released, and reading the bytes in tiny chunks,
// or cutting every line into words before reading it, gives the same scene
// as reading them line by line.
//
// Each input is read one other way besides line by line, picked from its
// first byte and its size: every way on every input ran at 7 to 19 inputs a
// second on a busy machine, most of it spent handing tiny chunks between two
// threads. Chunks are mostly read on the calling thread, which stitches them
// as the workers' chunks are stitched; one input in eight still takes two
// threads, for the hand-over between them.
#include <string>
#include <string_view>

#include "fuzz/fuzz_scene.h"
#include "reader/obj_reader.h"
#include "tests/common/scene_compare.h"

namespace {

struct Input {
    const uint8_t* data;
    std::size_t size;
};

// Only the model's path opens, as the input: no library that an input
// names by another name opens.
std::FILE* OpenInput(void* context, const char16_t* path) {
    const auto& input = *static_cast<const Input*>(context);
    return std::u16string_view(path) == kFuzzModelPath ? OpenBytes(input.data, input.size) : nullptr;
}

// The scene of the bytes, or null when the parse failed.
Scene* Parse(const uint8_t* data, std::size_t size, int threads, std::size_t chunkSize, bool inPlace = true) {
    Input input{data, size};
    OBJReadSettings settings = FuzzSettings(data, size);
    settings.threads = threads;
    settings.chunkSize = chunkSize;
    settings.readInPlace = inPlace;
    settings.files = {OpenInput, &input};
    return LoadOBJScene(kFuzzModelPath, settings);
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
    // The size takes part so that seeds which all start alike, with a
    // comment or a position, still spread over every way.
    const std::size_t pick = data[0] + size;
    const std::size_t way = pick % 8;
    // The chunk size is chosen by the input too, down to one byte.
    const std::size_t chunkSize = 1 + pick / 8 % 29;
    if (way == 0)
        ExpectSame(*lineByLine, Parse(data, size, 2, chunkSize), "chunked parse on two threads");
    else if (way <= 4)
        ExpectSame(*lineByLine, Parse(data, size, 1, chunkSize), "chunked parse");
    else
        ExpectSame(*lineByLine, Parse(data, size, 1, 0, false), "word-by-word parse");
    FreeScene(lineByLine);
    return 0;
}
