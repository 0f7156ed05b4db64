/*
 * Gives tests file paths inside one temporary folder per process and writes content there byte for
 * byte. The folder is made when the first path is asked for and cleared when statics are destroyed
 * at exit. Writing a file starts with the same path call, so the folder step comes first.
 */
#include "tests/platform/scratch_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace platform_test {

namespace {

// A folder of this process's own in the temporary folder, emptied and
// removed when the process ends.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp, length) + L"objfmt-platform-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // Directories, "." and ".." among them, are passed over; a subfolder would keep
                // RemoveDirectoryW from succeeding.
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW((path + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring path;
};

}  // namespace

std::wstring ScratchPath(const std::wstring& name) {
    static const ScratchFolder folder;
    return folder.path + name;
}

std::wstring ScratchFile(const std::wstring& name, const std::string& content) {
    const std::wstring path = ScratchPath(name);
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    // A failed open marks the test as failed, but the path is still returned.
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    return path;
}

}  // namespace platform_test
