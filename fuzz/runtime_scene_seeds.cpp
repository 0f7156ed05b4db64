// Writes the fuzz target's first inputs into the folder it is given: bytes
// of a fixed pseudo-random sequence, each input long enough for meshes with
// faces that cover pixels. From nothing, libFuzzer's inputs stay too short
// for a whole face for a long time, and a short run drew no pixel at all.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: runtime_scene_seeds FOLDER\n");
        return 2;
    }
    constexpr int kSeeds = 64;
    constexpr std::size_t kShortest = 256, kLongest = 4096;
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::mt19937 bits(20270104);
    std::uniform_int_distribution<std::size_t> length(kShortest, kLongest);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < kSeeds; ++n) {
        std::vector<char> input(length(bits));
        for (char& b : input) b = static_cast<char>(byte(bits));
        std::ofstream file(folder / ("seed" + std::to_string(n)), std::ios::binary);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!file) {
            std::fprintf(stderr, "runtime_scene_seeds: the seeds could not be made in %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
