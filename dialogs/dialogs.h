// The plug-in's two dialogs, run modally inside the call that needs them.
#pragma once

#include "host/plugin_globals.h"

// The image-size dialog; true only when the user confirmed with OK.
bool RunSizeDialog(PluginGlobals& globals);

// The About box for selector 0; aboutRecord is the host's About record.
void ShowAboutBox(void* aboutRecord);
