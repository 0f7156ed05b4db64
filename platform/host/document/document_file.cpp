#include "platform/host/document/document_file.h"

#include "platform/host/process/system_message.h"

namespace standin {

namespace {

HANDLE Refuse(std::string* reason, std::string text) {
    *reason = std::move(text);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool FullPath(const std::wstring& path, std::wstring* full, std::string* reason) {
    wchar_t buffer[4096];
    const DWORD length = GetFullPathNameW(path.c_str(), 4096, buffer, nullptr);
    if (length == 0 || length >= 4096) {
        *reason = "cannot make a full path of it";
        return false;
    }
    full->assign(buffer, length);
    return true;
}

HANDLE OpenDocumentFile(const std::wstring& path, std::string* reason) {
    // A device name (CON, NUL, COM1, aux.png) stands for the device in every
    // folder; its full path, like that of \\.\pipe\x, lies in the device
    // namespace. Opening one could wait on the console or a line, so the
    // full path is told before anything is opened.
    std::wstring fullPath;
    if (!FullPath(path, &fullPath, reason)) return INVALID_HANDLE_VALUE;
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
