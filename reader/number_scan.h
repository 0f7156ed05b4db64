// Numbers in words, read as "%lf" and "%d" read them: the number at the
// front of the word counts and whatever follows it is ignored (1.5e2x gives
// 150, 3.9 read as an integer gives 3); a word that does not begin with a
// number leaves the value as it was.
//
// The common short decimals are converted here, exactly; the rest goes to a
// full correctly rounded conversion, and what neither takes (hexadecimal,
// inf and nan, exponents without digits, out-of-range values) to the C
// library's own sscanf, so that every result equals sscanf's to the bit.
#pragma once

#include <cstdint>

#include "reader/text_scan.h"

// True when the word began with a number, which is then in `value`.
bool ScanDouble(const Text& word, double& value);
bool ScanInt(const Text& word, int32_t& value);

// Reads the next words of `line`, while there are any, into values[0] to
// values[most - 1] in turn; a word that is no number leaves its value.
void ScanNumbers(Text& line, double* values, int most);
