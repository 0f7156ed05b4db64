/*
 * Judges typed sides: a missing value is never corrected and never accepted, and 0 escapes
 * correction but fails acceptance.
 */
#include "dialogs/size_rules.h"

FieldValue CorrectedField(FieldValue typed) {
    if (!typed) return std::nullopt;
    if (*typed < 0) return 0;
    if (*typed > kLargestSide) return kLargestSide;
    return std::nullopt;
}

bool SizeAccepted(FieldValue width, FieldValue height) {
    const auto inRange = [](FieldValue side) { return side && *side >= kSmallestSide && *side <= kLargestSide; };
    return inRange(width) && inRange(height);
}
