/*
 * Turns the text of a description into a tree of nodes by recursive descent. ParseDescription has
 * the text cut into tokens and hands them to a Parser, whose Items and Item call each other for
 * nested elements, while Expr, Term and Factor split an expression by precedence. The routines
 * share one position that only moves forward, so no token is read a second way after a failure. A
 * failure travels up to ParseDescription, which drops the partly filled tree.
 */
#include "platform/support/description/description_parser.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/support/description/description_tokens.h"

namespace dialog_description {

namespace {

// Recursive descent over the tokens; every routine answers false on the
// first thing it cannot read, and the whole parse is then refused.
class Parser {
public:
    // The parser keeps a reference, so the tokens must outlive it. The list must not be empty,
    // because Peek falls back on its last token.
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // Reads items until the list ends. A closing brace ends only a list that a brace opened, and
    // is left for Item to take; the end of the text ends only the outermost list. So "a() }" and
    // "a() {" are both refused.
    bool Items(std::vector<Node>& items, bool inBraces, int depth) {
        if (depth > kDeepestNesting) return false;
        while (true) {
            if (AtEnd()) return !inBraces;
            if (IsPunct('}')) return inBraces;
            Node node;
            if (!Item(node, depth)) return false;
            items.push_back(std::move(node));
        }
    }

private:
    // Beyond the list this answers the End token again, so looking ahead needs no bounds check.
    const Token& Peek(size_t ahead = 0) const {
        const size_t i = at_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    bool AtEnd() const { return Peek().kind == Token::Kind::End; }
    bool IsPunct(char c, size_t ahead = 0) const {
        return Peek(ahead).kind == Token::Kind::Punct && Peek(ahead).punct == c;
    }
    // Moves on only when the token matches, so callers can also use it to test for an optional
    // part.
    bool Take(char c) {
        if (!IsPunct(c)) return false;
        ++at_;
        return true;
    }
    bool TakeName(std::string& name) {
        if (Peek().kind != Token::Kind::Name) return false;
        name = Peek().text;
        ++at_;
        return true;
    }

    bool Item(Node& node, int depth) {
        if (!TakeName(node.name)) return false;
        if (Take('=')) {
            node.kind = Node::Kind::Statement;
            return Expr(node.value, depth) && Take(';');
        }
        node.kind = Node::Kind::Element;
        if (!Take('(')) return false;
        // The attribute list may be empty, but a comma must be followed by another attribute:
        // "a(b: 1,)" is refused.
        if (!Take(')')) {
            do {
                Attribute attribute;
                if (!TakeName(attribute.name) || !Take(':') || !Expr(attribute.value, depth)) return false;
                node.attributes.push_back(std::move(attribute));
            } while (Take(','));
            if (!Take(')')) return false;
        }
        if (Take('{')) {
            node.hasBraces = true;
            if (!Items(node.children, true, depth + 1) || !Take('}')) return false;
        }
        // The semicolon after an element is optional, so the answer is ignored here; a statement
        // is refused without one.
        Take(';');
        return true;
    }

    bool Expr(Expression& out, int depth) {
        if (depth > kDeepestNesting) return false;
        return Chain(out, depth, "+-", [this](Expression& e, int d) { return Term(e, d); });
    }

    bool Term(Expression& out, int depth) {
        return Chain(out, depth, "*/", [this](Expression& e, int d) { return Factor(e, d); });
    }

    // Operands that `operand` reads, joined from the left by any of `ops`.
    template <typename Operand>
    bool Chain(Expression& out, int depth, std::string_view ops, Operand operand) {
        // Builds a tree that leans to the left: "8 - 3 - 2" becomes (8 - 3) - 2, which is 3, and
        // not 8 - (3 - 2), which is 7.
        if (!operand(out, depth)) return false;
        while (Peek().kind == Token::Kind::Punct && ops.find(Peek().punct) != std::string_view::npos) {
            const char op = Peek().punct;
            ++at_;
            // The raised depth stays raised for the rest of the chain. One that starts at depth 0
            // may have 64 operators; the operand after the 65th is read at depth 65, which Factor
            // refuses.
            Expression right;
            // A chain of operators nests as deep as it is long.
            if (!operand(right, ++depth)) return false;
            out = Combine(op, std::move(out), std::move(right));
        }
        return true;
    }

    bool Factor(Expression& out, int depth) {
        if (depth > kDeepestNesting) return false;
        // The reference stays good after the position moves on, since the token list itself does
        // not change.
        const Token& token = Peek();
        switch (token.kind) {
            case Token::Kind::Number:
                out.kind = Expression::Kind::Number;
                out.number = token.number;
                ++at_;
                return true;
            case Token::Kind::Text:
                out.kind = Expression::Kind::Text;
                out.text = token.text;
                ++at_;
                return true;
            case Token::Kind::Name:
                out.text = token.text;
                ++at_;
                // Only a parenthesis after the name tells a call from a variable or an enumerator.
                if (!Take('(')) {
                    out.kind = Expression::Kind::Name;
                    return true;
                }
                out.kind = Expression::Kind::Call;
                return Arguments(out, depth + 1);
            case Token::Kind::Punct:
                // Parentheses leave no node of their own; the shape of the tree keeps the
                // grouping.
                if (Take('(')) return Expr(out, depth + 1) && Take(')');
                if (Take('-')) {
                    // The minus takes a single factor, so "-2 * 3" is read as (-2) * 3. Number
                    // tokens carry no sign, so a negative number arrives here as well.
                    out.kind = Expression::Kind::Negate;
                    out.operands.emplace_back();
                    return Factor(out.operands.back(), depth + 1);
                }
                return false;
            case Token::Kind::End:
                return false;
        }
        return false;
    }

    bool Arguments(Expression& call, int depth) {
        if (Take(')')) return true;
        do {
            Expression argument;
            // A name alone could begin an ordinary expression, so the token after it is checked
            // for a colon before anything is taken.
            if (Peek().kind == Token::Kind::Name && IsPunct(':', 1)) {
                argument.kind = Expression::Kind::Tagged;
                TakeName(argument.text);
                Take(':');
                argument.operands.emplace_back();
                if (!Expr(argument.operands.back(), depth)) return false;
            } else if (!Expr(argument, depth)) {
                return false;
            }
            call.operands.push_back(std::move(argument));
        } while (Take(','));
        return Take(')');
    }

    static Expression Combine(char op, Expression left, Expression right) {
        Expression out;
        out.kind = Expression::Kind::Binary;
        out.op = op;
        out.operands.push_back(std::move(left));
        out.operands.push_back(std::move(right));
        return out;
    }

    const std::vector<Token>& tokens_;
    size_t at_ = 0;
};

}  // namespace

// An empty text, or one of blanks alone, gives an empty description, which differs from the
// missing result of a refused text.
std::optional<Description> ParseDescription(std::string_view text) {
    const std::optional<std::vector<Token>> tokens = Tokenize(text);
    if (!tokens) return std::nullopt;
    Description description;
    Parser parser(*tokens);
    if (!parser.Items(description, false, 0)) return std::nullopt;
    return description;
}

}  // namespace dialog_description
