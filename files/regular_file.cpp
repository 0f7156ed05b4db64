#include "files/regular_file.h"

#include "files/device_names.h"
#include "files/path_buffers.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/text_conversion.h"
#endif

namespace {

#ifdef _WIN32

static_assert(sizeof(wchar_t) == sizeof(char16_t));

// Opening does not read, and the handle's type tells a file on disk from
// the console, a serial line or a pipe reached by a name that does not show
// it; a folder does not open at all without backup semantics.
std::FILE* OpenExisting(const char16_t* path, std::size_t, FileMode mode) {
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file),
                                           _O_RDONLY | (mode == FileMode::text ? _O_TEXT : _O_BINARY));
    if (descriptor == -1) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, mode == FileMode::text ? "r" : "rb");
    if (stream == nullptr) _close(descriptor);  // closes the handle too
    return stream;
}

#else

// Opening a FIFO for reading waits for a writer unless it does not block;
// what was opened decides, and reads block again once it is a file.
std::FILE* OpenExisting(const char16_t* path, std::size_t length, FileMode mode) {
    std::string name;
    if (!Utf8Path(path, length, name)) return nullptr;
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor == -1) return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(descriptor);
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, mode == FileMode::text ? "r" : "rb");
    if (stream == nullptr) close(descriptor);
    return stream;
}

#endif

}  // namespace

std::FILE* OpenRegularFile(const char16_t* path, FileMode mode) {
    const std::size_t length = WideLength(path, kLongestOpenedPath + 1);
    if (length > kLongestOpenedPath || NamesDevice(path, length)) return nullptr;
    return OpenExisting(path, length, mode);
}

bool IsRegularFile(const char16_t* path) {
    std::FILE* file = OpenRegularFile(path, FileMode::binary);
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}
