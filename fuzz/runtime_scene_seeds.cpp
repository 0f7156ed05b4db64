// Writes the fuzz target's first inputs into the folder it is given: bytes
// of a fixed pseudo-random sequence, each input long enough for meshes with
// faces that cover pixels. From nothing, libFuzzer's inputs stay too short
// for a whole face for a long time, and a short run drew no pixel at all.
#include <random>
#include <string>
#include <vector>

#include "fuzz/seed_files.h"

int main(int argc, char** argv) {
    constexpr int kSeeds = 64;
    constexpr std::size_t kShortest = 256, kLongest = 4096;
    std::mt19937 bits(20270104);
    std::uniform_int_distribution<std::size_t> length(kShortest, kLongest);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> seeds(kSeeds);
    for (std::string& seed : seeds) {
        seed.resize(length(bits));
        for (char& b : seed) b = static_cast<char>(byte(bits));
    }
    return WriteSeeds(argc, argv, seeds);
}
