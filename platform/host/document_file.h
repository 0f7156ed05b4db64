// The file behind a document: a regular file, opened for reading.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// Opens the file at `fullPath` for reading when it is a regular file.
// Anything else (a folder, a device such as CON, a pipe) is refused with a
// reason that says what it is, and a failure of the system with its text;
// both answer INVALID_HANDLE_VALUE.
HANDLE OpenDocumentFile(const std::wstring& fullPath, std::string* reason);

}  // namespace standin
