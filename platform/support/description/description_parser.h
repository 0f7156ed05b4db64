// Reads the text of a dialog description into its syntax:
//
//   description := item*
//   item        := statement | element
//   statement   := name '=' expression ';'
//   element     := name '(' [attribute (',' attribute)*] ')' ['{' item* '}'] [';']
//   attribute   := name ':' expression
//   expression  := term (('+' | '-') term)*
//   term        := factor (('*' | '/') factor)*
//   factor      := number | text | name | call | '(' expression ')' | '-' factor
//   call        := name '(' [argument (',' argument)*] ')'
//   argument    := [name ':'] expression
//
// Names and texts are not checked here; what they mean is the layout's.
#pragma once

#include <optional>
#include <string_view>

#include "platform/support/description/description_syntax.h"

namespace dialog_description {

// Elements and expressions nest at most this deep; deeper text is refused.
inline constexpr int kDeepestNesting = 64;

// The syntax of `text`, or nothing when it is not a description.
std::optional<Description> ParseDescription(std::string_view text);

}  // namespace dialog_description
