/*
 * Holds one module-wide environment record, and readers get a reference that follows later sets.
 */
#include "dialogs/dialog_environment.h"

namespace {
DialogEnvironment current;
}  // namespace

void SetDialogEnvironment(const DialogEnvironment& environment) { current = environment; }

const DialogEnvironment& CurrentDialogEnvironment() { return current; }
