// The stream interface through which the 3D runtime reads whatever it is
// given: the scene's address and the files it asks the plug-in to open. The
// runtime calls these operations by their position in the object's
// operation table, so the order of the virtual functions is the interface:
//
//   0 Destroy  1 AddRef  2 Release  3 SetName  4 GetName
//   5 Read     6 Write   7 Seek     8 Tell     9 Size
//
// A virtual destructor would take two positions in this compiler's ABI, so
// position 0 is an ordinary virtual function that ends the object's life and
// releases its memory when asked to; the destructor itself is not virtual.
#pragma once

#include <cstdint>
#include <cstring>

class V4CRuntimeStream {
public:
    // Ends the object's life; releases its memory too when releaseMemory is
    // nonzero. Each concrete class overrides it to run its own destructor.
    virtual void Destroy(uint32_t releaseMemory) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Keeps an owned copy of the zero-terminated text; null changes nothing.
    virtual void SetName(const char16_t* text) {
        if (text == nullptr) return;
        std::size_t length = 0;
        while (text[length] != 0) ++length;
        auto* copy = new char16_t[length + 1];
        std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
        delete[] name_;
        name_ = copy;
    }
    virtual const char16_t* GetName() { return name_; }
    virtual uint32_t Read(void* destination, uint32_t length) = 0;
    virtual uint32_t Write(const void* source, uint32_t length) = 0;
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;

protected:
    V4CRuntimeStream() = default;
    ~V4CRuntimeStream() { delete[] name_; }
    V4CRuntimeStream(const V4CRuntimeStream&) = delete;
    V4CRuntimeStream& operator=(const V4CRuntimeStream&) = delete;

private:
    char16_t* name_ = nullptr;
};

// Positions in the operation table, for tests that call through it by index.
enum RuntimeStreamOperation : int {
    kStreamDestroy = 0,
    kStreamAddRef = 1,
    kStreamRelease = 2,
    kStreamSetName = 3,
    kStreamGetName = 4,
    kStreamRead = 5,
    kStreamWrite = 6,
    kStreamSeek = 7,
    kStreamTell = 8,
    kStreamSize = 9,
    kStreamOperationCount = 10,
};
