#include "reader/text_fit.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes that a UTF-8 sequence with this lead byte has, or 1 for a byte that
// leads none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::size_t FitText(char* field, std::size_t fieldSize, const char* text, std::size_t length) {
    std::size_t kept = length;
    if (length > fieldSize - 1) {
        kept = fieldSize - 1;
        // Step back over the continuation bytes in front of the cut to the
        // byte that leads them; drop that sequence when the cut falls in it.
        std::size_t lead = kept;
        while (lead > 0 && kept - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead]))) --lead;
        if (lead < kept && lead + SequenceLength(static_cast<unsigned char>(text[lead])) > kept) kept = lead;
    }
    std::memcpy(field, text, kept);
    field[kept] = '\0';
    return kept;
}
