// A case of the render benchmark drawn in a process of its own: llvmpipe
// reads LP_NUM_THREADS once a process, and a runtime of another sample
// count is another build. The case goes on the child's command line, and
// the child's figures come back from what it prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_meshes.h"

// TRIANGLES WIDTH HEIGHT BANDS COUNT LOOK after the child's flag: COUNT is
// what the child is asked for beside the case (llvmpipe's samples a pixel,
// the runtime's threads), LOOK 1 plain or 2 mapped and translucent.
struct ChildCase {
    int64_t triangles;
    int width, height, bands, count;
    BenchLook look;
};

// A whole positive number, or 0 when `text` is not one.
long PositiveArgument(const char* text);

// Reads the case from the `argc` arguments after the flag; false, with the
// usage on stderr, when they are not one: positive numbers, sides of at
// most 16384, at most one band a row, COUNT (named `countName` in the
// usage) at most `mostCount`.
bool ReadChildCase(int argc, char** argv, const char* flag, const char* countName, int mostCount, ChildCase& out);

// Runs `program` with `flag`, the case and then the arguments `more`, in
// this process's environment with the entries of `environment` (NAME=value)
// in place of its own of those names; answers what the child printed on stdout, or nothing when
// it could not be run or did not end with status 0 (its reasons go to the
// stderr it shares).
std::optional<std::string> RunChildCase(const std::string& program, const char* flag, const ChildCase& c,
                                        const std::vector<std::string>& more,
                                        const std::vector<std::string>& environment);
