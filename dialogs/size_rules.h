// What the image-size dialog accepts, apart from the controls that show it:
// the corrections made to a field while the user types and the checks on OK.
#pragma once

#include <cstdint>
#include <optional>

inline constexpr int32_t kSmallestSide = 1;
inline constexpr int32_t kLargestSide = 30000;

// A field's value read as a number, or nothing when the field is empty or
// holds no number.
using FieldValue = std::optional<int32_t>;

// The value a field is set to as soon as it holds `typed`: below 0 becomes
// 0 and above the largest side becomes the largest side. Nothing when the
// value stands (also when the field holds no number), so that setting the
// corrected text, which notifies again, changes nothing further.
FieldValue CorrectedField(FieldValue typed);

// OK closes the dialog only when both fields hold numbers from 1 to 30000.
bool SizeAccepted(FieldValue width, FieldValue height);
