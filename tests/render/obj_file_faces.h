// The positions and faces that an OBJ file's text holds, read by a plain
// scan that shares nothing with the reader, so that what a test expects of
// a picture of the file cannot follow a fault of the reader.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

struct FileFaces {
    std::vector<std::array<double, 3>> positions;
    // The positions of each face whose corners all name one, from 0; faces
    // with a corner that names none, or that this scan cannot read, are
    // left out.
    std::vector<std::vector<int64_t>> faces;
};

// The file's lines as PlainLines reads them; a corner's position is the
// whole number before its first slash, which counts back from the
// positions so far when it is negative.
FileFaces ReadFileFaces(const std::filesystem::path& path);
