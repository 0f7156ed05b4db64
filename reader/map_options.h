// The options of a texture-map statement ("-s 2 2 1", "-clamp on", ...):
// skipped with their arguments, so that only the file name remains.
#pragma once

#include "reader/text_scan.h"

// Takes the rest of a map statement's line, consumed in place, and answers
// in `fileName` (a text inside it) the words that are no known option,
// joined by single spaces. True when the file name is not empty.
bool ExtractMapFileName(Text& rest, Text& fileName);
