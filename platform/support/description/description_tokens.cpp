/*
 * Cuts the text into tokens in one pass from left to right. The first byte of each token decides
 * its kind, and that branch then takes the bytes that belong to it. Anything unreadable refuses
 * the whole text, so a caller gets the complete list or nothing.
 */
#include "platform/support/description/description_tokens.h"

#include <string_view>

namespace dialog_description {

namespace {

constexpr std::string_view kPunctuation = "(){},:;=+-*/";
constexpr int64_t kLargestNumber = 2147483647;

// These tests compare plain ASCII ranges, so they do not depend on the locale, and a byte above
// 127 is accepted only inside a quoted text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

}  // namespace

std::optional<std::vector<Token>> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (IsBlank(c)) {
            ++at;
            continue;
        }
        Token token;
        if (IsNameStart(c)) {
            const size_t start = at;
            while (at < text.size() && IsNamePart(text[at])) ++at;
            token.kind = Token::Kind::Name;
            token.text = text.substr(start, at - start);
        } else if (IsDigit(c)) {
            token.kind = Token::Kind::Number;
            while (at < text.size() && IsDigit(text[at])) {
                token.number = token.number * 10 + (text[at] - '0');
                // Checking after every digit keeps the sum far below the 64-bit limit, however
                // many digits follow.
                if (token.number > kLargestNumber) return std::nullopt;
                ++at;
            }
            // "12px" is neither a number nor a name.
            if (at < text.size() && IsNameStart(text[at])) return std::nullopt;
        } else if (c == '\'') {
            token.kind = Token::Kind::Text;
            ++at;
            while (true) {
                if (at >= text.size()) return std::nullopt;
                char b = text[at++];
                if (b == '\'') break;
                // The escaped byte skips the test for the closing quote, so 'it\'s' gives it's.
                // There are no special escapes: \n gives the letter n.
                if (b == '\\') {
                    if (at >= text.size()) return std::nullopt;
                    b = text[at++];
                }
                token.text.push_back(b);
            }
        } else if (kPunctuation.find(c) != std::string_view::npos) {
            token.kind = Token::Kind::Punct;
            token.punct = c;
            ++at;
        } else {
            return std::nullopt;
        }
        tokens.push_back(std::move(token));
    }
    // A default token is of kind End. The parser relies on it to stop, even for an empty text.
    tokens.push_back(Token{});
    return tokens;
}

}  // namespace dialog_description
