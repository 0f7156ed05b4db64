// Writes the fuzz target's first inputs into the folder it is given, for
// each of its rules (its first byte): names in UTF-8 and with one flaw
// each, units with and without their pairs, and inputs for the device rule.
#include <string>

#include "fuzz/seed_files.h"

int main(int argc, char** argv) {
    using namespace std::string_literals;
    return WriteSeeds(argc, argv, {
        "\x00" "maps/r\xC3\xA9" "d.png"s,
        "\x00" "r\xE9" "d.png"s,
        "\x00" "\xF0\x9F\x98\x80 \xEF\xBB\xBF \xEF\xBF\xBF.tga"s,
        // Each one flaw that makes a name no UTF-8: a surrogate of either
        // half, overlong forms, past U+10FFFF, a five-byte form, cut short,
        // a stray continuation byte.
        "\x00" "a\xED\xA0\x80"s,
        "\x00" "\xED\xB0\x80.png"s,
        "\x00" "\xC0\xAF"s,
        "\x00" "\xE0\x80\xAF"s,
        "\x00" "\xF4\x90\x80\x80"s,
        "\x00" "\xF8\x88\x80\x80\x80"s,
        "\x00" "x\xE2\x82"s,
        "\x00" "\x80"s,
        "\x01" "C\x00:\x00\\\x00\x3D\xD8\x00\xDE\x00\xD8x\x00\x00\xDC"s,
        "\x02" "\\\x00\\\x00.\x00\\\x00C\x00O\x00M\x001\x00"s,
        "\x02" "C\x00:\x00n\x00u\x00l\x00 \x00.\x00t\x00x\x00t\x00"s,
        "\x02" "m\x00/\x00C\x00O\x00N\x00I\x00N\x00$\x00.\x00m\x00t\x00l\x00"s,
    });
}
