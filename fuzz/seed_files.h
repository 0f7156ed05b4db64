// What the seed generators whose seeds are byte strings share: the folder
// from the command line, and each seed a file of its own in it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The body of such a generator's main: writes seeds[n] as the file
// "seed<n>" of the folder that the one argument names, made when missing.
// Answers the program's exit status.
inline int WriteSeeds(int argc, char** argv, const std::vector<std::string>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (std::size_t n = 0; n < seeds.size(); ++n) {
        std::ofstream file(folder / ("seed" + std::to_string(n)), std::ios::binary);
        file.write(seeds[n].data(), static_cast<std::streamsize>(seeds[n].size()));
        if (!file) {
            std::fprintf(stderr, "%s: the seeds could not be made in %s\n", argv[0], argv[1]);
            return 1;
        }
    }
    return 0;
}
