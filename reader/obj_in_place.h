// The lines that exporters write most, read straight from the read block.
#pragma once

#include "reader/obj_parse_state.h"
#include "reader/text_scan.h"

// What reading a line where it stands gave.
enum class InPlace { read, general, failed };

// The line at the front of the reader's block, read where it stands when
// it is empty or a "v", "vt", "vn" or "f" statement of the forms that
// exporters write: one pass over its bytes, and no copy. Every other line,
// and one that the block does not hold whole, is left to the general
// reading, which gives the same for these.
InPlace ReadLineInPlace(OBJParse& parse, LineReader& reader);
