#include "tests/files/served_pipe.h"

#ifdef _WIN32

ServedPipe::ServedPipe()
    : name_(L"\\\\.\\pipe\\objfmt-served-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount())) {
    pipe_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 64, 64, 0, nullptr);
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
