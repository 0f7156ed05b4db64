// The streams the bridge hands to the 3D runtime: the scene stream, whose
// content is the block holding the scene's address, and the file streams the
// runtime's file opener answers, whose content is a whole file in memory.
// The runtime calls them through their operation table (runtime_stream.h),
// whose positions are checked in runtime_streams.cpp.
#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/runtime_stream.h"

// Adds a reference count that the runtime may change from any of its threads.
class V4CRuntimeStreamRCTS : public V4CRuntimeStream {
protected:
    V4CRuntimeStreamRCTS() = default;
    ~V4CRuntimeStreamRCTS() = default;

    int32_t IncrementReferences() { return referenceCount_.fetch_add(1) + 1; }
    int32_t DecrementReferences() { return referenceCount_.fetch_sub(1) - 1; }

private:
    std::atomic<int32_t> referenceCount_{1};
};

// A stream over a block of memory that it does not own: the block outlives
// the stream. Positions are kept as a 32-bit word index and a bit offset set
// from a 32-bit bit count, as the runtime expects, so blocks of up to
// 536870911 bytes are addressed exactly.
//
// Made with new when its last Release is to delete it (file streams); the
// scene stream lives on its maker's stack and ends with its scope.
class U3DBitStream final : public V4CRuntimeStreamRCTS {
public:
    U3DBitStream() = default;
    ~U3DBitStream() = default;

    void Destroy(uint32_t releaseMemory) override;
    int32_t AddRef() override;
    // At 0 the stream deletes itself; only for streams made with new.
    int32_t Release() override;
    uint32_t Read(void* destination, uint32_t length) override;
    // A write that would pass the end of the block writes nothing and answers 0.
    uint32_t Write(const void* source, uint32_t length) override;
    // Origin 1 counts from the position, 2 back from one before the end, any
    // other from the start.
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t Tell() override;
    int64_t Size() override;

    // Makes the block the stream's content, positioned at its start.
    void Attach(void* block, uint32_t size);

private:
    bool Fits(uint32_t length);

    uint8_t* block_ = nullptr;
    uint32_t wordCount_ = 0;
    uint32_t tailBytes_ = 0;
    uint32_t wordIndex_ = 0;
    uint32_t bitOffset_ = 0;
};
