// The stream the runtime reads the scene and its files through, driven by
// operation-table position only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/runtime_streams.h"
#include "tests/render/operation_table.h"

namespace {

// Plays short scripts of reads, writes and seeks on a U3DBitStream and checks what each step
// answers, then checks the copied bytes, the stream's name and its reference count. RunStep turns
// one Step into a call through the operation table. All steps of a case share one stream, so the
// position that one step leaves is where the next begins, and reordering steps changes their
// answers.
enum class Op { Read, Write, Seek, Tell, Size };

// Fields that an operation does not use are written as 0: Tell and Size ignore first and origin,
// Read and Write ignore origin.
struct Step {
    Op op;
    int64_t first;   // length, or offset
    int32_t origin;  // for Seek
    int64_t answer;
};

struct StreamCase {
    const char* name;
    uint32_t blockSize;
    std::vector<Step> steps;
};

// The scratch buffer receives reads and supplies writes. No length is checked here, so a step may
// not ask for more than the caller's 64 bytes; the longest in the table is 4.
int64_t RunStep(void* stream, const Step& step, uint8_t* scratch) {
    switch (step.op) {
        case Op::Read: return CallAtPosition<uint32_t>(stream, kStreamRead, static_cast<void*>(scratch), uint32_t(step.first));
        case Op::Write: return CallAtPosition<uint32_t>(stream, kStreamWrite, static_cast<const void*>(scratch), uint32_t(step.first));
        case Op::Seek: return CallAtPosition<int64_t>(stream, kStreamSeek, step.first, step.origin);
        case Op::Tell: return CallAtPosition<int64_t>(stream, kStreamTell);
        case Op::Size: return CallAtPosition<int64_t>(stream, kStreamSize);
    }
    return -1;
}

class StreamRules : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamRules, AnswerAsTheRuntimeExpects) {
    const StreamCase& c = GetParam();
    std::vector<uint8_t> block(c.blockSize, 0);
    uint8_t scratch[64] = {};
    U3DBitStream stream;
    // An empty vector's data() may or may not be null, so the case without a block passes null
    // explicitly.
    stream.Attach(c.blockSize == 0 ? nullptr : block.data(), c.blockSize);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(RunStep(&stream, c.steps[i], scratch), c.steps[i].answer) << "step " << i;
    }
}

// Origin 2 counts back from the last byte: in ten bytes, offset 0 gives 10 - 1 - 0 = 9 and offset
// 3 gives 6. Reads and writes are whole or nothing, so 3 bytes at position 8 answer 0 and leave
// the position at 8. The large answers follow from a position held as 32 unsigned bits that counts
// bits: -2 bytes is -16 bits, which wraps to 4294967280, or byte 536870910; 2^29 + 5 bytes is 2^32
// + 40 bits, of which 40 remain, or byte 5.
const StreamCase kStreamCases[] = {
    {"FourBytesReadWholeThenNothing", 4,
     {{Op::Size, 0, 0, 4}, {Op::Read, 4, 0, 4}, {Op::Tell, 0, 0, 4}, {Op::Read, 1, 0, 0}, {Op::Tell, 0, 0, 4}}},
    {"TenBytesSeekFromEachOrigin", 10,
     {{Op::Size, 0, 0, 10}, {Op::Seek, 3, 0, 3}, {Op::Seek, 2, 1, 5}, {Op::Seek, 0, 2, 9}, {Op::Seek, 3, 2, 6}}},
    {"UnknownOriginCountsFromTheStart", 10, {{Op::Seek, 6, 0, 6}, {Op::Seek, 4, 7, 4}, {Op::Seek, 2, -1, 2}}},
    {"ReadPastTheEndMovesNothing", 10,
     {{Op::Seek, 8, 0, 8}, {Op::Read, 3, 0, 0}, {Op::Tell, 0, 0, 8}, {Op::Read, 2, 0, 2}, {Op::Tell, 0, 0, 10},
      {Op::Read, 0, 0, 0}}},
    {"WriteStopsAtTheEndAsReadDoes", 10,
     {{Op::Seek, 7, 0, 7}, {Op::Write, 4, 0, 0}, {Op::Tell, 0, 0, 7}, {Op::Write, 3, 0, 3}, {Op::Tell, 0, 0, 10}}},
    {"NoBlockReadsOnlyNothing", 0, {{Op::Size, 0, 0, 0}, {Op::Read, 0, 0, 0}, {Op::Read, 1, 0, 0}, {Op::Write, 1, 0, 0}}},
    // A position before the start wraps to far beyond the end: nothing can be read there.
    {"PositionBeforeTheStartReadsNothing", 10, {{Op::Seek, -2, 1, 536870910}, {Op::Read, 1, 0, 0}}},
    {"SeekKeepsTheLowThirtyTwoBitsOfBits", 10, {{Op::Seek, (int64_t{1} << 29) + 5, 0, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Stream, StreamRules, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamContent, ReadAndWriteCopyAtThePosition) {
    // The array has 11 bytes and only 10 are attached, so the terminating zero that the string
    // comparisons need lies outside the stream.
    char block[] = "0123456789";
    U3DBitStream stream;
    stream.Attach(block, 10);
    char out[5] = {};
    CallAtPosition<int64_t>(&stream, kStreamSeek, int64_t{3}, int32_t{0});
    ASSERT_EQ(CallAtPosition<uint32_t>(&stream, kStreamRead, static_cast<void*>(out), uint32_t{4}), 4u);
    EXPECT_STREQ(out, "3456");
    // The read of 4 bytes from position 3 ended at 7, so this write replaces the bytes 7 and 8. It
    // leaves one byte, too few for the 3 that are tried next.
    ASSERT_EQ(CallAtPosition<uint32_t>(&stream, kStreamWrite, static_cast<const void*>("ab"), uint32_t{2}), 2u);
    EXPECT_STREQ(block, "0123456ab9");
    // A refused write leaves the block as it was.
    EXPECT_EQ(CallAtPosition<uint32_t>(&stream, kStreamWrite, static_cast<const void*>("xyz"), uint32_t{3}), 0u);
    EXPECT_STREQ(block, "0123456ab9");
}

TEST(StreamContent, AttachStartsOverAtTheBeginning) {
    uint8_t first[8] = {}, second[3] = {7, 8, 9};
    U3DBitStream stream;
    stream.Attach(first, sizeof first);
    // Position 6 lies beyond the 3 bytes of the second block, so the read below would answer 0 if
    // the new block inherited it.
    stream.Seek(6, 0);
    stream.Attach(second, sizeof second);
    uint8_t out = 0;
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Size(), 3);
    ASSERT_EQ(stream.Read(&out, 1), 1u);
    EXPECT_EQ(out, 7);
}

TEST(StreamName, KeepsItsOwnCopyAndIgnoresNull) {
    U3DBitStream stream;
    EXPECT_EQ(CallAtPosition<const char16_t*>(&stream, kStreamGetName), nullptr);
    std::u16string name = u"C:\\Models\\cube.obj.p3d";
    CallAtPosition<void>(&stream, kStreamSetName, static_cast<const char16_t*>(name.c_str()));
    // Changing the caller's buffer exposes a stream that stored only the pointer.
    name[0] = u'X';
    EXPECT_EQ(std::u16string(CallAtPosition<const char16_t*>(&stream, kStreamGetName)), u"C:\\Models\\cube.obj.p3d");
    CallAtPosition<void>(&stream, kStreamSetName, static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(std::u16string(stream.GetName()), u"C:\\Models\\cube.obj.p3d");
    CallAtPosition<void>(&stream, kStreamSetName, static_cast<const char16_t*>(u"other"));
    EXPECT_EQ(std::u16string(stream.GetName()), u"other");
}

// The sanitizers see a stream that outlives its last reference, or one
// released twice.
TEST(StreamReferences, TheLastReleaseDestroysTheStream) {
    // A new stream already counts one reference for its creator, so the first AddRef answers 2.
    // The last Release frees the object, which is why no delete follows.
    auto* stream = new U3DBitStream;
    stream->SetName(u"named, so that destruction has a name to release");
    EXPECT_EQ(CallAtPosition<int32_t>(stream, kStreamAddRef), 2);
    EXPECT_EQ(CallAtPosition<int32_t>(stream, kStreamRelease), 1);
    EXPECT_EQ(CallAtPosition<int32_t>(stream, kStreamRelease), 0);
}

TEST(StreamReferences, DestroyWithReleaseEndsAStreamWhateverItsCount) {
    auto* stream = new U3DBitStream;
    stream->SetName(u"name");
    stream->AddRef();
    // The count is 2 here, yet an argument of 1 both destroys the stream and frees its memory, so
    // no Release may follow.
    CallAtPosition<void>(stream, kStreamDestroy, uint32_t{1});
}

TEST(StreamReferences, DestroyWithoutReleaseLeavesTheMemory) {
    alignas(U3DBitStream) unsigned char storage[sizeof(U3DBitStream)];
    auto* stream = new (storage) U3DBitStream;
    stream->SetName(u"name");
    // An argument of 0 runs only the destructor. With 1, the stream would try to free this stack
    // storage.
    CallAtPosition<void>(stream, kStreamDestroy, uint32_t{0});
    // The storage is still ours: a second stream can be built in it.
    auto* again = new (storage) U3DBitStream;
    EXPECT_EQ(again->Size(), 0);
    again->Destroy(0);
}

}  // namespace
