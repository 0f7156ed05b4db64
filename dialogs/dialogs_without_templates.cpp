// This build carries no dialog descriptions yet, so both dialogs behave as
// they do when the support library gives no template: nothing is shown, and
// the size dialog counts as not confirmed.
#include "dialogs/dialogs.h"

bool RunSizeDialog(SizeDialogValues&) { return false; }

void ShowAboutBox(void*) {}
