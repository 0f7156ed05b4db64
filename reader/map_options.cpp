#include "reader/map_options.h"

#include <cstring>
#include <string_view>

namespace {

struct MapOption {
    std::string_view name;
    int arguments;
};

// Each option always takes this many words, whatever they are.
constexpr MapOption kMapOptions[] = {
    {"-blendu", 1}, {"-blendv", 1}, {"-bm", 1}, {"-boost", 1}, {"-cc", 1}, {"-clamp", 1},
    {"-imfchan", 1}, {"-mm", 2}, {"-o", 3}, {"-s", 3}, {"-t", 3}, {"-texres", 1},
};

int OptionArguments(const Text& word) {
    if (word.begin[0] != '-') return -1;
    for (const MapOption& option : kMapOptions) {
        if (IsKeyword(word, option.name)) return option.arguments;
    }
    return -1;
}

}  // namespace

bool ExtractMapFileName(Text& rest, Text& fileName) {
    // The joined name is never longer than the words it was made of, so it
    // is built over them, behind the words still to be read.
    char* out = rest.begin;
    fileName = {out, out};
    Text word;
    while (NextWord(word, rest)) {
        const int arguments = OptionArguments(word);
        if (arguments >= 0) {
            for (int i = 0; i < arguments; ++i) NextWord(word, rest);
            continue;
        }
        if (out != fileName.begin) *out++ = ' ';
        std::memmove(out, word.begin, word.size());
        out += word.size();
    }
    fileName.end = out;
    *out = '\0';
    return !fileName.empty();
}
