// The library's side of the templates that PIDMWinExpressDialog answers.
#pragma once

// Frees every template answered so far; their addresses are then invalid.
void ReleaseDialogTemplates();
