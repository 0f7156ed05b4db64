// The document size between calls: a 12-byte block in a host handle
// (parameterHandle), filled from the host's scripting parameters 'Wdth' and
// 'Hght' or from the image-size dialog, and recorded as parameters again at
// the end of a read so that a recorded action can replay it.
#pragma once

#include <cstdint>

#include "dialogs/dialogs.h"
#include "entry/plugin_globals.h"
#include "protocol/record_view.h"

namespace size_parameters {
using sizeChosen = HostField<uint8_t, 0>;
using width = HostField<int32_t, 4>;
using height = HostField<int32_t, 8>;
}  // namespace size_parameters
inline constexpr int32_t kSizeParametersSize = 12;

// The size block of the current call, or null when there is none.
void* SizeParametersBlock(PluginGlobals& globals);

// Creates the block when parameterHandle is 0; errOutOfMemory when the host
// has no memory. Answers result.
int16_t CreateSizeParameters(PluginGlobals& globals);

// Settles width and height from scripting parameters or the dialog.
void ChooseDocumentSize(PluginGlobals& globals, bool (*runSizeDialog)(SizeDialogValues& values));

// Records width and height as scripting parameters.
void WriteSizeParameters(PluginGlobals& globals);
