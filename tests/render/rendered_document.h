// Opens through the stand-in host for rendered pixels, with the shipped
// plug-in and runtime beside the test program, and what the pictures show.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/host/document/document.h"

// Where the pixels with any coverage lie, by their alpha.
struct Coverage {
    int64_t pixels = 0;
    int32_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};

Coverage CoverageOf(const standin::Document& document);

// The 1024 x 1024 document that an open for rendered pixels makes of the
// file; the open must answer success with no fault the host saw.
void OpenForPixels(const std::filesystem::path& file, standin::Document& document);
