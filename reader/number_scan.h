// Numbers in words, read as "%lf" and "%d" read them: the number at the
// front of the word counts and whatever follows it is ignored (1.5e2x gives
// 150, 3.9 read as an integer gives 3); a word that does not begin with a
// number leaves the value as it was.
//
// Decimals are correctly rounded: the common short ones, whose digits fit in
// 53 bits and whose power of ten a double holds, with one exact operation,
// the rest with a full conversion. What is no plain decimal (hexadecimal,
// inf and nan, odd starts) goes to the C library's own sscanf, so that
// every result is the one a correctly rounding sscanf gives, to the bit.
#pragma once

#include <cstdint>

#include "reader/text_scan.h"

// True when the word began with a number, which is then in `value`.
bool ScanDouble(const Text& word, double& value);
bool ScanInt(const Text& word, int32_t& value);

// Reads the next words of `line`, while there are any, into values[0] to
// values[most - 1] in turn; a word that is no number leaves its value.
void ScanNumbers(Text& line, double* values, int most);

// The numbers of a line read where they stand in its block, which a zero
// byte ends: up to `most` words from p on into values[0] to values[most - 1],
// as ScanNumbers reads them, when each is a plain decimal that it reads in
// place. Answers where they end (at the line's CR or LF, or at the words
// after them, which are ignored), or null for a line of any other words,
// which the caller then reads with ScanNumbers.
const char* ReadNumbersAt(const char* p, double* values, int most);
