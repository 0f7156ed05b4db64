#include "tests/files/served_pipe.h"

#ifdef _WIN32

namespace {

// Pipes of one name are instances of one pipe: each gets a name of its own.
std::wstring UniqueName() {
    static LONG serial = 0;
    return L"\\\\.\\pipe\\objfmt-served-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(InterlockedIncrement(&serial));
}

}  // namespace

ServedPipe::ServedPipe() : name_(UniqueName()) {
    pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr);
}

ServedPipe::~ServedPipe() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
}

bool ServedPipe::Connected() const {
    // In no-wait mode this only asks: a client that came and went leaves
    // the pipe closing, one that is there leaves it connected.
    if (ConnectNamedPipe(pipe_, nullptr)) return true;
    const DWORD error = GetLastError();
    return error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA;
}

#endif
