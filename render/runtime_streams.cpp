/*
 * Presents a block of memory as a stream of fixed size. Read and Write first ask Fits, then copy
 * at Tell's position and advance through Seek, which alone moves the position after Attach.
 * Transfers are all or nothing.
 */
#include "render/runtime_streams.h"

#include <cstring>

void U3DBitStream::Destroy(uint32_t releaseMemory) {
    if (releaseMemory != 0) {
        delete this;
    } else {
        this->~U3DBitStream();
    }
}

int32_t U3DBitStream::AddRef() { return IncrementReferences(); }

int32_t U3DBitStream::Release() {
    const int32_t remaining = DecrementReferences();
    if (remaining == 0) Destroy(1);
    return remaining;
}

// Summed in 64 bits, so a huge length cannot wrap. At position 8 of 10 bytes, 2 fit and 3 do not.
bool U3DBitStream::Fits(uint32_t length) { return Tell() + int64_t{length} <= Size(); }

uint32_t U3DBitStream::Read(void* destination, uint32_t length) {
    if (!Fits(length)) return 0;
    if (block_ != nullptr && length != 0) std::memcpy(destination, block_ + Tell(), length);
    Seek(length, 1);
    return length;
}

uint32_t U3DBitStream::Write(const void* source, uint32_t length) {
    if (!Fits(length)) return 0;
    if (block_ != nullptr && length != 0) std::memcpy(block_ + Tell(), source, length);
    Seek(length, 1);
    return length;
}

int64_t U3DBitStream::Seek(int64_t offset, int32_t origin) {
    int64_t target = offset;
    if (origin == 1) target = Tell() + offset;
    if (origin == 2) target = Size() - offset - 1;
    // Byte 10 is bit 80, kept as word 2 and bit 16; Tell gives back 2 * 4 + 16 / 8 = 10.
    const uint32_t bitCount = static_cast<uint32_t>(target) * 8u;
    wordIndex_ = bitCount / 32u;
    bitOffset_ = bitCount % 32u;
    return Tell();
}

int64_t U3DBitStream::Tell() { return int64_t{wordIndex_} * 4 + bitOffset_ / 8u; }

int64_t U3DBitStream::Size() { return int64_t{wordCount_} * 4 + tailBytes_; }

void U3DBitStream::Attach(void* block, uint32_t size) {
    block_ = static_cast<uint8_t*>(block);
    // 10 bytes become 2 words and a tail of 2.
    wordCount_ = size / 4u;
    tailBytes_ = size % 4u;
    wordIndex_ = 0;
    bitOffset_ = 0;
}
