// The corners of a face statement: "7", "7/3", "7//5" and "7/3/5", with
// the file's indices as they are written.
#pragma once

#include <cstdint>

#include "reader/text_scan.h"

// A field that the corner does not give stays 1, so that it is stored as 0.
struct CornerFields {
    int32_t vertex = 1;
    int32_t uv = 1;
    int32_t normal = 1;
    // Whether `normal` was read from the corner: a file whose faces give
    // none leaves its normals to be computed.
    bool givesNormal = false;
};

// Cuts the next corner word off the rest of a face line and reads its
// fields. False when no corner follows: at the end, at a word that begins
// with '#' (a comment after the corners) and where the next word is empty.
bool NextCorner(Text& line, CornerFields& corner);

// The corners of a face line read where they stand in its block, which a
// zero byte ends, when all have the four forms: from p up to the CR or LF
// that ends the line or a word that begins with '#', with p moved there.
// Answers how many were read into `corners`, or -1 when there are more
// than `most`, one of another form or a zero byte (the caller then reads
// the line with NextCorner).
int ReadCommonCornersAt(const char*& p, CornerFields* corners, int most);
