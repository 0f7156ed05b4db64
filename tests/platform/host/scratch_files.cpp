#include "tests/platform/host/scratch_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace platform_test {

namespace {

// A folder of this process's own in the temporary folder, emptied and
// removed when the process ends. Wine hands out the same process ids again
// and again, so the folder is the one this process made, never one that
// happens to exist under its name.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        const std::wstring base(temp, GetTempPathW(MAX_PATH, temp));
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        uint64_t name = static_cast<uint64_t>(now.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 40);
        for (int attempt = 0; attempt < 1000; ++attempt, name = name * 6364136223846793005u + 1442695040888963407u) {
            path = base + L"objfmt-platform-" + std::to_wstring(name % 1000000007u) + L"\\";
            if (CreateDirectoryW(path.c_str(), nullptr)) return;
            if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        }
        ADD_FAILURE() << "cannot make a scratch folder in the temporary folder (error " << GetLastError() << ")";
    }
    ~ScratchFolder() {
        // The console that a child got of its own may hold the child's output
        // files open for a moment after the child ended.
        for (int attempt = 0; attempt < 100 && !Remove(); ++attempt) Sleep(20);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring path;

private:
    bool Remove() const {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) DeleteFileW((path + found.cFileName).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        return RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    }
};

}  // namespace

std::wstring ScratchPath(const std::wstring& name) {
    static const ScratchFolder folder;
    return folder.path + name;
}

std::wstring ScratchFile(const std::wstring& name, const std::string& content) {
    const std::wstring path = ScratchPath(name);
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    return path;
}

}  // namespace platform_test
