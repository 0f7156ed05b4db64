// The calling convention of every plain function that crosses the boundary
// with the host, its support library or the 3D runtime: C calls. Member
// functions of the runtime's and the streams' classes use the compiler's own
// convention for them, which both sides share.
#pragma once

#if defined(_WIN32)
#define HOSTCALL __cdecl
#else
#define HOSTCALL
#endif

// Dialog procedures are called by the system's dialog manager, in the
// system's own convention for callbacks.
#if defined(_WIN32)
#define DIALOGCALL __stdcall
#else
#define DIALOGCALL
#endif
