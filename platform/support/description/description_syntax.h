// The parsed form of a dialog description: statements that bind names to
// expressions, and elements with attribute lists and children, in the order
// the text gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dialog_description {

struct Expression {
    enum class Kind {
        Number,   // number
        Text,     // text: the bytes between the quotes, escapes resolved
        Name,     // text: a variable or an enumerator
        Call,     // text: the function; operands: the arguments
        Tagged,   // text: the tag (zstring); operands[0]: the value
        Negate,   // operands[0]
        Binary,   // op: + - * /; operands[0] and [1]
    };
    Kind kind = Kind::Number;
    int64_t number = 0;
    std::string text;
    char op = 0;
    std::vector<Expression> operands;
};

struct Attribute {
    std::string name;
    Expression value;
};

struct Node {
    enum class Kind { Statement, Element };
    Kind kind = Kind::Element;
    // The bound variable of a statement, the kind of an element.
    std::string name;
    Expression value;  // statements only
    std::vector<Attribute> attributes;
    std::vector<Node> children;
    bool hasBraces = false;  // an element written with a child list, even an empty one
};

using Description = std::vector<Node>;

}  // namespace dialog_description
