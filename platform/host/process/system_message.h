// Failures of the system in words, as the user reads them.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The system's own text for `error` with its number kept, as UTF-8:
// "Access denied (error 5)"; "error 1234" alone when the system has no text.
std::string SystemMessage(DWORD error);

// A wide text as the UTF-8 that the console and the log files take.
std::string Utf8(const std::wstring& text);

}  // namespace standin
