// The numbers the dialogs share with their descriptions and with the
// support library.
#pragma once

#include <cstdint>

// Dialog-description resources ("EXVW").
inline constexpr int32_t kAboutBoxDescription = 16000;
inline constexpr int32_t kSizeDialogDescription = 16001;

// Controls of the size dialog, as its description names them; its OK and
// Cancel buttons are the support library's kOKButton and kCancelButton.
inline constexpr int kWidthField = 20001;
inline constexpr int kHeightField = 20002;

// What the size dialog's modal call answers for OK and Cancel.
inline constexpr int kDialogConfirmed = 1;
inline constexpr int kDialogCancelled = 2;
