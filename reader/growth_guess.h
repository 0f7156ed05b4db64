// How far a full array of the mesh is likely to grow. The parser reads the
// file once and cannot count ahead, and an array that doubles copies, all
// told, as many entries as it ends with, into memory touched for the first
// time; for a large file that is a good share of the reading time. Exporters
// write each kind of statement in one run, or object after object, so the
// rate at which a kind has come since its first entry, over the bytes that
// are left, says about how many more will come.
#pragma once

#include <cstdint>

// The room to give an array of `count` entries, the first of which came at
// `firstOffset` of a file of `fileSize` bytes, now at `offset`; 0 when
// doubling is as good. A guess never exceeds sixteen times the count, so
// that a wrong one costs no more than a few doublings would.
int32_t GrowthGuess(int32_t count, int64_t firstOffset, int64_t offset, int64_t fileSize);
