// The words of a dialog description: names, numbers, quoted texts and
// punctuation, separated by blanks, tabs and line breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialog_description {

struct Token {
    enum class Kind { Name, Number, Text, Punct, End };
    Kind kind = Kind::End;
    std::string text;    // a name, or a text with its escapes resolved
    int64_t number = 0;  // a number
    char punct = 0;      // one of ( ) { } , : ; = + - * /
};

// The tokens of `text`, ended by one End token; nothing for a byte that
// begins no token, an unterminated text or a number above 2^31 - 1. In a
// quoted text a backslash takes the next byte as it stands.
std::optional<std::vector<Token>> Tokenize(std::string_view text);

}  // namespace dialog_description
