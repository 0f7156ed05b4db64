// Random OBJ text for tests that hold two ways of reading a file to the
// same scene.
#pragma once

#include <random>
#include <string>

#include "tests/reader/test_files.h"

// Random OBJ text made of the statements of both formats, with every kind
// of line end, in a folder with the libraries that it names.
class RandomOBJ {
public:
    explicit RandomOBJ(unsigned seed) : random_(seed) {}

    // The libraries that the texts' "mtllib" lines name, into `folder`.
    static void WriteLibraries(const TempFolder& folder);
    // `lines` random lines, each with a line end, and sometimes one more
    // without.
    std::string Text(int lines);

private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    std::string Number();
    std::string Index();  // counting back, from the front, and 0
    std::string Corner();
    std::string Line();
    std::string LongLine();
    std::string LineEnd();

    std::mt19937 random_;
};
