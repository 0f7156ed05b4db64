// File positions on the host's file reference, which is the value of the
// Win32 file handle that the host opened the document with.
#include <windows.h>

#include "protocol/status.h"
#include "protocol/support_library.h"

namespace {

int16_t StatusOf(DWORD error) {
    switch (error) {
        case ERROR_INVALID_HANDLE: return hostBadFileRef;
        case ERROR_NEGATIVE_SEEK: return hostBadPosition;
        default: return hostIOError;
    }
}

// Moves by `offset` from `method`'s origin and answers the new position.
int16_t Seek(int32_t fileRef, DWORD method, int64_t offset, int64_t* position) {
    if (fileRef == 0) return hostBadFileRef;
    const HANDLE file = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(static_cast<uint32_t>(fileRef)));
    LARGE_INTEGER distance, moved;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(file, distance, &moved, method)) return StatusOf(GetLastError());
    *position = moved.QuadPart;
    return hostNoError;
}

}  // namespace

int16_t HOSTCALL SetFPos(int32_t fileRef, int16_t mode, int32_t offset) {
    static constexpr DWORD kMethods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (mode < 0 || mode > 2) return hostBadParameter;
    int64_t position = 0;
    return Seek(fileRef, kMethods[mode], offset, &position);
}

int16_t HOSTCALL GetFPos(int32_t fileRef, int32_t* position) {
    if (position == nullptr) return hostBadParameter;
    int64_t at = 0;
    const int16_t status = Seek(fileRef, FILE_CURRENT, 0, &at);
    if (status != hostNoError) return status;
    // A position beyond 32 bits cannot be answered.
    if (at > INT32_MAX) return hostBadPosition;
    *position = static_cast<int32_t>(at);
    return hostNoError;
}
