// Opening a document is three calls: read start settles the document, read
// continue reads the file and hands over the scene and the rows, read
// finish releases what is left. Each reports through globals.result.
#pragma once

#include "host/plugin_globals.h"

void ReadStart(PluginGlobals& globals);
void ReadContinue(PluginGlobals& globals);
void ReadFinish(PluginGlobals& globals);
