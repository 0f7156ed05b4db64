// Opening a document is three calls: read start settles the document, read
// continue reads the file and hands over the scene and the rows, read
// finish releases what is left. Each reports through globals.result.
#pragma once

#include "entry/collaborators.h"
#include "entry/plugin_globals.h"

void ReadStart(PluginGlobals& globals, const Collaborators& collaborators);
void ReadContinue(PluginGlobals& globals, const Collaborators& collaborators);
void ReadFinish(PluginGlobals& globals);

// Unlocks and frees the row buffer of the read, if there is one, and
// forgets it.
void ReleaseRowBuffer(PluginGlobals& globals);
