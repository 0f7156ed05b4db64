#include "platform/host/document_file.h"

#include "platform/host/system_message.h"

namespace standin {

namespace {

HANDLE Refuse(std::string* reason, std::string text) {
    *reason = std::move(text);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE OpenDocumentFile(const std::wstring& fullPath, std::string* reason) {
    // Full paths of device names (CON, NUL, COM1, \\.\pipe\x) lie in the
    // device namespace; opening one could wait on the console or a line.
    const std::wstring deviceSpace = L"\\\\.\\";
    if (fullPath.rfind(deviceSpace, 0) == 0) {
        const std::wstring prefix = fullPath.substr(deviceSpace.size(), 5);
        const bool pipe =
            CompareStringOrdinal(prefix.c_str(), static_cast<int>(prefix.size()), L"pipe\\", 5, TRUE) == CSTR_EQUAL;
        return Refuse(reason, pipe ? "it is a pipe, not a regular file" : "it is a device, not a regular file");
    }
    const DWORD attributes = GetFileAttributesW(fullPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refuse(reason, "it is a folder, not a regular file");
    }
    HANDLE file = CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Refuse(reason, "cannot open it: " + SystemMessage(GetLastError()));
    // What was opened decides, not the name it was opened by.
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(file);
        return Refuse(reason, type == FILE_TYPE_PIPE ? "it is a pipe, not a regular file"
                                                     : "it is a device, not a regular file");
    }
    return file;
}

}  // namespace standin
