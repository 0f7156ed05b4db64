// Names that Windows takes for a device whatever the folder: opening one can
// take the console, wait on a serial line or a pipe, so such names are
// refused before anything is opened.
#pragma once

#include <cstddef>

// True for a path in the device namespaces (\\.\, \\?\ and \??\, a pipe
// among them) and for a last part whose name before any extension is a
// device's: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1 to COM9, LPT1 to
// LPT9, in any case, in any folder, with any extension (AUX.png) and with
// the blanks that the system drops (COM1 .png).
bool NamesDevice(const char16_t* path, std::size_t length);
