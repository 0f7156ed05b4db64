// Any text as the rest of a texture-map statement: the file name that
// remains must be what a plain word-by-word reading of the options gives,
// built inside the text it came from and terminated there.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reader/map_options.h"

namespace {

int Arguments(std::string_view word) {
    static constexpr struct {
        std::string_view name;
        int arguments;
    } kOptions[] = {
        {"-blendu", 1}, {"-blendv", 1}, {"-bm", 1}, {"-boost", 1}, {"-cc", 1}, {"-clamp", 1},
        {"-imfchan", 1}, {"-mm", 2}, {"-o", 3}, {"-s", 3}, {"-t", 3}, {"-texres", 1},
    };
    for (const auto& option : kOptions) {
        if (word == option.name) return option.arguments;
    }
    return -1;
}

std::string ExpectedFileName(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsWhiteSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsWhiteSpace(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    std::string name;
    for (std::size_t w = 0; w < words.size(); ++w) {
        const int arguments = Arguments(words[w]);
        if (arguments >= 0) {
            w += static_cast<std::size_t>(arguments);
            continue;
        }
        if (!name.empty()) name += ' ';
        name += words[w];
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A statement's text ends at its first zero byte, and its caller hands
    // over what follows the keyword from the first word on.
    std::string input(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::size_t first = 0;
    while (first < input.size() && IsWhiteSpace(input[first])) ++first;
    input.erase(0, first);
    const std::string expected = ExpectedFileName(input);

    std::vector<char> buffer(input.begin(), input.end());
    buffer.push_back('\0');
    Text rest{buffer.data(), buffer.data() + input.size()};
    Text fileName;
    const bool found = ExtractMapFileName(rest, fileName);

    const char* const begin = buffer.data();
    const char* const end = buffer.data() + input.size();
    if (fileName.begin < begin || fileName.end > end || fileName.begin > fileName.end) std::abort();
    if (*fileName.end != '\0') std::abort();
    if (fileName.view() != expected) std::abort();
    if (found != !expected.empty()) std::abort();
    return 0;
}
