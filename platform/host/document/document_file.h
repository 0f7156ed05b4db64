// The file behind a document: a regular file, opened for reading, and the
// full paths it is known by.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// Relative and Linux paths become full Windows paths, as LoadLibraryExW
// with LOAD_WITH_ALTERED_SEARCH_PATH wants them and as device names show
// what they are; false, with the reason, when the path does not fit.
bool FullPath(const std::wstring& path, std::wstring* full, std::string* reason);

// Opens the file at `path` for reading when it is a regular file. Anything
// else (a folder, a device such as CON in any folder, a pipe) is refused
// with a reason that says what it is, before it is opened, and a failure of
// the system with its text; both answer INVALID_HANDLE_VALUE.
HANDLE OpenDocumentFile(const std::wstring& path, std::string* reason);

}  // namespace standin
