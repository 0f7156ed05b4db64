// A named pipe that the test itself serves, so that it can tell whether an
// opener connected to it: an opener that opens first and asks what it
// opened afterwards connects, one that refuses the name never does.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>

class ServedPipe {
public:
    ServedPipe();
    ~ServedPipe();
    ServedPipe(const ServedPipe&) = delete;
    ServedPipe& operator=(const ServedPipe&) = delete;

    // \\.\pipe\ and a name of this process's own.
    const std::wstring& name() const { return name_; }
    bool Serving() const { return pipe_ != INVALID_HANDLE_VALUE; }
    // Whether a client has connected since the pipe was made; the pipe
    // waits for none.
    bool Connected() const;

private:
    std::wstring name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

#endif
