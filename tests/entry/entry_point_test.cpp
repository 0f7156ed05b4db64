// ENTRYPOINT1 and the dispatch, seen from the host: what each selector
// changes in the format record, the plug-in's block in the data slot, and the
// dialog library's bracket.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/host/stores/handles.h"
#include "tests/entry/probe_plugin.h"

namespace {

// Handed to a call as the status beforehand, so that an answer of 0 proves the call wrote it and
// 1234 proves it did not.
constexpr int16_t kUntouched = 1234;
constexpr uint32_t kFrot = 0x66726F74;

// Copies the whole record, padding included, so that comparing two copies also shows a write to a
// field that no test names.
std::vector<uint8_t> Bytes(const FormatRecord& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return {bytes, bytes + sizeof record};
}

// Fields that some selector writes, each set to a value no selector writes.
void FillWithSentinels(FormatRecord& record) {
    record.memoryRequest = 77;
    record.estimateLow = 55;
    record.estimateHigh = 66;
    record.pixelData = reinterpret_cast<void*>(0x1234);
    // The rows and the stride are inputs of the estimate: 600 x 4000 gives the 2400000 that
    // Estimate expects for both bounds.
    record.imageRows = 600;
    record.rowStride = 4000;
    record.propertyKey = kFrot;
    record.propertyValue = 99;
}

// The expected change is applied to a copy of the record taken before the call, so whatever it
// leaves out must come back unchanged.
struct SelectorCase {
    int16_t selector;
    std::function<void(FormatRecord&)> expectedChange;
};

void ClearRequest(FormatRecord& record) { record.memoryRequest = 0; }
void ClearData(FormatRecord& record) { record.pixelData = nullptr; }
void Estimate(FormatRecord& record) {
    record.estimateLow = record.estimateHigh = 2400000;
    record.pixelData = nullptr;
}
void Nothing(FormatRecord&) {}

TEST(EntryPoint, EachSelectorChangesExactlyItsFieldsAndAnswersZero) {
    const SelectorCase cases[] = {
        {0, Nothing},
        {1, ClearRequest},
        {5, ClearRequest},
        {7, Nothing},
        {8, Nothing},
        {9, [](FormatRecord& r) { ClearRequest(r), ClearData(r); }},
        {10, Estimate},
        {11, Nothing},
        {12, Estimate},
        {13, [](FormatRecord& r) { ClearRequest(r), ClearData(r); }},
        {14, Nothing},
        {15, Nothing},
        {16, Nothing},
        {17, Nothing},
        {18, [](FormatRecord& r) { r.propertyValue = 4; }},
        {19, Nothing},
        {20, Nothing},
        {25, Nothing},
        {-1, Nothing},
        {32767, Nothing},
        {-32768, Nothing},
    };
    probe::ProbeHost host;
    // With the data slot filled, selector 0 answers 0 and shows no about box, which is why it can
    // share the table with the others; the count after the loop confirms it.
    ASSERT_EQ(host.Call(1), 0);  // the globals exist from here on
    for (const SelectorCase& c : cases) {
        SCOPED_TRACE(c.selector);
        // Refilled for each case, since an earlier selector may have cleared the very field that
        // the next one must clear or leave alone.
        FillWithSentinels(host.record());
        FormatRecord expected = host.record();
        c.expectedChange(expected);
        EXPECT_EQ(host.Call(c.selector, kUntouched), 0);
        EXPECT_EQ(Bytes(host.record()), Bytes(expected));
    }
    EXPECT_EQ(host.Dialogs().aboutBox, 0);
}

TEST(EntryPoint, EstimateSignExtendsTheRowsAndPropertyQueryComparesTheWholeKey) {
    probe::ProbeHost host;
    // -2 x 4000 gives -8000 only if the sign survives the widening; read as unsigned, the rows
    // would give a large positive estimate.
    host.record().imageRows = -2;
    host.record().rowStride = 4000;
    ASSERT_EQ(host.Call(10), 0);
    EXPECT_EQ(host.record().estimateLow, -8000);
    EXPECT_EQ(host.record().estimateHigh, -8000);

    // The keys are the known one with a single bit of its top byte flipped, the known one with its
    // first and last bytes exchanged, and zero. A comparison of only some bytes would let one of
    // the first two through. The value must become 0, not stay at 99.
    for (uint32_t key : {kFrot ^ 0x01000000u, 0x74726F66u, 0u}) {
        host.record().propertyKey = key;
        host.record().propertyValue = 99;
        ASSERT_EQ(host.Call(18), 0);
        EXPECT_EQ(host.record().propertyValue, 0) << std::hex << key;
    }
}

TEST(EntryPoint, AboutBoxOnlyWhileTheDataSlotIsEmptyAndItsStatusIsLeftAlone) {
    probe::ProbeHost host;
    // The about box path allocates no block, so the slot is still empty afterwards and the status
    // stays at 1234.
    EXPECT_EQ(host.Call(0, kUntouched), kUntouched);
    EXPECT_EQ(host.Dialogs().aboutBox, 1);
    EXPECT_EQ(host.session().dataSlot(), 0);
    EXPECT_EQ(host.DialogLibrary().inits, 1);
    EXPECT_EQ(host.DialogLibrary().deinits, 1);

    // Selector 5 fills the data slot; from then on selector 0 answers 0 and the about box count
    // stays at 1.
    ASSERT_EQ(host.Call(5), 0);
    EXPECT_EQ(host.Call(0, kUntouched), 0);
    EXPECT_EQ(host.Dialogs().aboutBox, 1);
}

TEST(EntryPoint, FirstCallKeepsAZeroFilledBlockOf64BytesInTheDataSlot) {
    probe::ProbeHost host;
    // Handles are counted relative to this point, so that the block must be the one new handle
    // whatever the host already holds.
    const int64_t handlesBefore = standin::LiveHandleCount();
    host.record().memoryRequest = 77;
    ASSERT_EQ(host.Call(1), 0);
    EXPECT_EQ(host.record().memoryRequest, 0);
    auto handle = reinterpret_cast<HostHandle>(host.session().dataSlot());
    ASSERT_TRUE(standin::IsLiveHandle(handle));
    EXPECT_EQ(standin::HandleSize(handle), 64);
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore + 1);

    // Only the record of the current call is filled in.
    const uint8_t* globals = host.Globals();
    void* record = nullptr;
    // The block begins with the pointer to the format record; memcpy reads it from the raw bytes
    // without an aliasing or alignment problem.
    std::memcpy(&record, globals, sizeof record);
    EXPECT_EQ(record, &host.record());
    // Starts at 4, the size of a pointer in a 32-bit build, and so covers the remaining 60 bytes.
    for (int offset = 4; offset < 64; ++offset) EXPECT_EQ(globals[offset], 0) << offset;

    // A later call must find the block through the slot and reuse it: same handle, no further
    // allocation.
    ASSERT_EQ(host.Call(17), 0);
    EXPECT_EQ(reinterpret_cast<HostHandle>(host.session().dataSlot()), handle);
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore + 1);
}

TEST(EntryPoint, HostWithoutMemoryForTheBlockGetsOutOfMemoryAndIsAskedAgain) {
    standin::SessionOptions options;
    options.failAllocateHandle = true;
    probe::ProbeHost host(options);
    host.record().memoryRequest = 77;
    EXPECT_EQ(host.Call(1), -108);
    EXPECT_EQ(host.session().dataSlot(), 0);
    // The 77 is still there because selector 1, which would clear it, did not run without a block.
    EXPECT_EQ(host.record().memoryRequest, 77);

    // Selector 2 opened the dialog library before it failed: it is closed.
    EXPECT_EQ(host.Call(2), -108);
    EXPECT_EQ(host.DialogLibrary().inits, host.DialogLibrary().deinits);

    // The failed calls left the slot empty, so the next call tries the allocation again on the
    // same session.
    host.session().options().failAllocateHandle = false;
    EXPECT_EQ(host.Call(1), 0);
    EXPECT_NE(host.session().dataSlot(), 0);
    EXPECT_EQ(host.record().memoryRequest, 0);
}

TEST(EntryPoint, DialogLibraryBracketsSelectorsZeroTwoAndSixAndItsFailureStopsTheCall) {
    probe::ProbeHost host;
    // Creates the block first, so that the later failures can come only from the dialog library
    // and not from the allocation.
    ASSERT_EQ(host.Call(1), 0);
    EXPECT_EQ(host.DialogLibrary().inits, 0);

    host.FailDialogLibrary(true);
    for (int16_t selector : {int16_t(0), int16_t(2), int16_t(6)}) {
        SCOPED_TRACE(selector);
        const int32_t initsBefore = host.DialogLibrary().inits;
        EXPECT_EQ(host.Call(selector), -30900);
        // A failed opening still counts as an attempt, but it must not be matched by a closing:
        // after three failures deinits is still 0.
        EXPECT_EQ(host.DialogLibrary().inits, initsBefore + 1);
    }
    // Read start did not run: the document was not described.
    EXPECT_EQ(host.record().colorMode, 0);
    EXPECT_EQ(host.record().layer3D, 0u);
    EXPECT_EQ(host.DialogLibrary().deinits, 0);

    // Selectors other than 0, 2 and 6 never call the library.
    const int32_t initsBefore = host.DialogLibrary().inits;
    // The answers are ignored, since only the number of library openings matters here.
    for (int16_t selector : {int16_t(1), int16_t(3), int16_t(4), int16_t(13), int16_t(18)}) host.Call(selector);
    EXPECT_EQ(host.DialogLibrary().inits, initsBefore);

    host.FailDialogLibrary(false);
    // Once the library opens again, one call of selector 6 closes it exactly once, whatever status
    // it answers.
    host.Call(6);
    EXPECT_EQ(host.DialogLibrary().deinits, 1);
}

TEST(EntryPoint, ExceptionInTheAboutBoxAnswersBadParametersAndClosesTheDialogLibrary) {
    probe::ProbeHost host;
    host.SetAboutBoxThrows(true);
    EXPECT_EQ(host.Call(0, kUntouched), -30500);
    EXPECT_EQ(host.Dialogs().aboutBox, 1);
    EXPECT_EQ(host.DialogLibrary().inits, 1);
    // The closing has to happen on the exception path too, or the library would stay open after
    // the call.
    EXPECT_EQ(host.DialogLibrary().deinits, 1);
    EXPECT_EQ(host.session().dataSlot(), 0);

    host.SetAboutBoxThrows(false);
    // The exception left no state behind: the slot is still empty, so the about box appears a
    // second time and the status is again left alone.
    EXPECT_EQ(host.Call(0, kUntouched), kUntouched);
    EXPECT_EQ(host.Dialogs().aboutBox, 2);
}

TEST(EntryPoint, ExceptionInAHandlerAnswersBadParametersAndTheNextCallWorks) {
    standin::SessionOptions options;
    options.renderPixels = true;
    probe::ProbeHost host(options);
    host.OpenSomeDocument();
    host.SetRenderer(true, true);
    // Selectors 1 and 2 must succeed first, so that the exception is raised during selector 3 and
    // not earlier.
    ASSERT_EQ(host.Call(1), 0);
    ASSERT_EQ(host.Call(2), 0);
    EXPECT_EQ(host.Call(3), -30500);
    EXPECT_EQ(host.RenderCommands().back(), 102);
    // After the failed selector 3, the finishing call and an unrelated property query still answer
    // 0 on the same block.
    EXPECT_EQ(host.Call(4), 0);
    EXPECT_EQ(host.Call(18), 0);
    EXPECT_EQ(host.record().propertyValue, 0);
}

}  // namespace
