// The host stand-in as a plug-in meets it: the test acts as the plug-in
// inside fixture_plugin.dll and calls the host's routines through the
// format record, as a plug-in does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "platform/host/stores/handles.h"
#include "tests/platform/host/fixture_plugin.h"
#include "tests/platform/host/platform_fixture.h"

namespace {

using namespace standin;
using platform_test::ActingSession;

// The status an acting plug-in answers to fail a selector. The open is expected to hand this same
// number back in its outcome.
constexpr int16_t kCannotRead = -30501;

// Reduces the session's recorded calls to their selectors in the order they were made, so that a
// whole sequence compares in one expectation.
std::vector<int16_t> SelectorsCalled(HostSession& session) {
    std::vector<int16_t> selectors;
    for (const CallRecord& call : session.observed().calls) selectors.push_back(call.selector);
    return selectors;
}

// What read start writes for the document: columns x rows, four planes in
// `order`, pixels `columnStride` bytes apart.
void DescribeDocument(FormatRecord& record, int16_t columns, int16_t rows, const int16_t order[4],
                      int16_t columnStride = 4) {
    // The size goes into both the 16-bit and the 32-bit fields, so the document is the same
    // whichever form the host reads.
    record.imageColumns = columns;
    record.imageRows = rows;
    record.imageColumns32 = columns;
    record.imageRows32 = rows;
    record.firstPlane = 0;
    record.lastPlane = 3;
    record.columnStride = columnStride;
    // The planes of a pixel are neighbouring bytes, so an entry of `order` is also that plane's
    // byte offset within its pixel.
    record.planeStride = 1;
    // Rows follow each other without a gap: 3 columns at 5 bytes make a stride of 15.
    record.rowStride = columns * columnStride;
    std::memcpy(record.planeOrder, order, 4 * sizeof(int16_t));
}

// Fails each selector in turn and checks both the calls made and the outcome. The failing selector
// is itself among the recorded calls, so a failure at 2 leaves {1, 2}.
TEST(HostOpen, RunsSelectorsOneToFourAndStopsAtTheFirstFailure) {
    struct Case {
        int16_t failing;
        std::vector<int16_t> called;
    };
    // A failing selector of 0 matches no call and so stands for an open that succeeds, whose
    // outcome carries selector 0 and status 0.
    const Case cases[] = {{0, {1, 2, 3, 4}}, {1, {1}}, {2, {1, 2}}, {3, {1, 2, 3}}, {4, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        auto session = ActingSession([&](int16_t selector, FormatRecord& record, int16_t* result) {
            // Read start describes the document even when it is about to fail, so the cases differ
            // in nothing but the status answered.
            if (selector == 2) {
                const int16_t order[4] = {0, 1, 2, 3};
                DescribeDocument(record, 2, 2, order);
            }
            if (selector == c.failing) *result = kCannotRead;
        });
        ASSERT_NE(session, nullptr);
        const OpenOutcome outcome = session->Open();
        EXPECT_EQ(SelectorsCalled(*session), c.called) << "failing selector " << c.failing;
        EXPECT_EQ(outcome.selector, c.failing);
        EXPECT_EQ(outcome.status, c.failing == 0 ? 0 : kCannotRead);
    }
}

// The plug-in sets layer3D to 1 in read start, and what it finds there in read continue must be
// the host's value for the chosen mode.
TEST(HostOpen, PlacesTheLayerModeBeforeReadContinue) {
    struct Case {
        LayerMode mode;
        bool record;
        uintptr_t value;  // when not the record
    };
    for (const Case& c : {Case{LayerMode::None, false, 0}, Case{LayerMode::Marker, false, 1},
                          Case{LayerMode::Record, true, 0}}) {
        // 99 is none of the expected values, so a read continue that never ran cannot pass for a
        // right answer.
        uintptr_t seen = 99;
        SessionOptions options;
        options.layer = c.mode;
        auto session = ActingSession(
            [&](int16_t selector, FormatRecord& record, int16_t*) {
                // With LayerMode::None this 1 has to be gone by selector 3, which shows that the
                // host writes the field between the two calls even when the value is 0.
                if (selector == 2) record.layer3D = 1;
                if (selector == 3) seen = record.layer3D;
            },
            options);
        ASSERT_NE(session, nullptr);
        session->Open();
        // The expected address belongs to the session's own layer record, so it can only be taken
        // once the session exists.
        const uintptr_t expected = c.record ? reinterpret_cast<uintptr_t>(&session->layer()) : c.value;
        EXPECT_EQ(seen, expected) << static_cast<int>(c.mode);
    }
}

// Commits a 3 x 2 document whose pixels the plug-in lays out in `order`,
// in area16 or area32, and checks that the host's document holds each
// pixel's planes in RGBA order. The form not in use holds a different,
// valid area, so a host that reads the wrong form assembles the wrong rows.
TEST(HostCommitArea, AssemblesRowsInThePlaneOrderOfBothAreaForms) {
    // `order[p]` is the byte within a pixel that holds plane p. With {3, 0, 1, 2} and a column
    // stride of 5, red lies at byte 3, green at 0, blue at 1 and alpha at 2, while byte 4 is
    // padding.
    struct Case {
        bool wide;
        int16_t order[4];
        int16_t columnStride;
    };
    const Case cases[] = {
        {false, {2, 1, 0, 3}, 4},
        {true, {2, 1, 0, 3}, 4},
        {false, {0, 1, 2, 3}, 4},
        {true, {3, 0, 1, 2}, 5},
    };
    for (const Case& c : cases) {
        constexpr int16_t kColumns = 3, kRows = 2;
        // The 0xEE filler stays in bytes that belong to no plane, so a host that steps by 4 where
        // the stride is 5 picks up wrong values.
        std::vector<uint8_t> pixels(kColumns * kRows * c.columnStride, 0xEE);
        SessionOptions options;
        options.wideAreas = c.wide;
        std::vector<std::pair<int32_t, int32_t>> rowProgress;
        // Other stages may report through the same callback; the test keeps the row reports alone.
        options.onProgress = [&](const char* stage, int32_t done, int32_t total) {
            if (std::strcmp(stage, "rows") == 0) rowProgress.emplace_back(done, total);
        };
        std::vector<int16_t> statuses;
        auto session = ActingSession(
            [&](int16_t selector, FormatRecord& record, int16_t*) {
                if (selector == 2) DescribeDocument(record, kColumns, kRows, c.order, c.columnStride);
                if (selector != 3) return;
                // Lays out the whole image first, so that each commit below only has to point at
                // its own row.
                for (int32_t row = 0; row < kRows; ++row) {
                    for (int32_t column = 0; column < kColumns; ++column) {
                        const FixtureRgba rgba = FixturePixel(row, column);
                        const uint8_t planes[4] = {rgba.r, rgba.g, rgba.b, rgba.a};
                        uint8_t* pixel = &pixels[(row * kColumns + column) * c.columnStride];
                        for (int p = 0; p < 4; ++p) pixel[c.order[p]] = planes[p];
                    }
                }
                for (int16_t row = 0; row < kRows; ++row) {
                    // Areas are top, left, bottom, right, with bottom and right exclusive. For row
                    // 0 `used` is {0, 0, 1, 3}, the full first row, and `other` is {1, 1, 2, 2}, a
                    // single pixel of the second row. Both lie inside the document, so reading the
                    // wrong one shows in the pixels and not as a refusal.
                    const int16_t used[4] = {row, 0, static_cast<int16_t>(row + 1), kColumns};
                    const int16_t other[4] = {static_cast<int16_t>(1 - row), 1, static_cast<int16_t>(2 - row), 2};
                    for (int i = 0; i < 4; ++i) {
                        record.area16[i] = c.wide ? other[i] : used[i];
                        record.area32[i] = c.wide ? used[i] : other[i];
                    }
                    // pixelData points at the first pixel of the committed area, not of the
                    // document: row 1 with a column stride of 5 starts at byte 15.
                    record.pixelData = &pixels[row * kColumns * c.columnStride];
                    statuses.push_back(record.commitArea());
                }
            },
            options);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->Open().status, 0);
        EXPECT_EQ(statuses, (std::vector<int16_t>{0, 0}));
        EXPECT_TRUE(session->observed().faults.empty());
        const Document& document = session->document();
        ASSERT_EQ(document.columns, kColumns);
        ASSERT_EQ(document.rows, kRows);
        for (int32_t row = 0; row < kRows; ++row) {
            for (int32_t column = 0; column < kColumns; ++column) {
                // The host's document holds four bytes per pixel in RGBA order, whatever stride
                // and plane order the plug-in used.
                const uint8_t* rgba = &document.rgba[(row * kColumns + column) * 4];
                const FixtureRgba expected = FixturePixel(row, column);
                EXPECT_EQ((std::vector<uint8_t>(rgba, rgba + 4)),
                          (std::vector<uint8_t>{expected.r, expected.g, expected.b, expected.a}))
                    << "wide " << c.wide << ", row " << row << ", column " << column;
            }
        }
        // Each one-row commit reports the rows done so far out of the total, so two commits give 1
        // of 2 and then 2 of 2.
        EXPECT_EQ(rowProgress, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}}));
    }
}

// Each case commits one bad area to a document of 3 x 2 pixels. The commit must answer a failure,
// record exactly one fault and leave the document's pixels as they were.
TEST(HostCommitArea, RefusesAreasOutsideTheDocumentAndMissingPixels) {
    struct Case {
        int16_t area[4];
        bool pixels;
    };
    const Case cases[] = {
        {{0, 0, 1, 3}, false},  // no pixelData
        {{1, 0, 3, 3}, true},   // below the last row
        {{0, 0, 1, 4}, true},   // beyond the last column
        {{1, 0, 1, 3}, true},   // empty
        {{-1, 0, 0, 3}, true},  // above the first row
    };
    for (const Case& c : cases) {
        // One full row of 3 pixels at 4 bytes each, the most that a valid one-row area would need.
        uint8_t row[12] = {};
        // Starts as success, so the check fails if the commit is never reached.
        int16_t status = 0;
        auto session = ActingSession([&](int16_t selector, FormatRecord& record, int16_t*) {
            const int16_t order[4] = {0, 1, 2, 3};
            if (selector == 2) DescribeDocument(record, 3, 2, order);
            if (selector != 3) return;
            std::memcpy(record.area16, c.area, sizeof c.area);
            record.pixelData = c.pixels ? row : nullptr;
            status = record.commitArea();
        });
        ASSERT_NE(session, nullptr);
        session->Open();
        EXPECT_NE(status, 0) << c.area[0] << "," << c.area[1] << " to " << c.area[2] << "," << c.area[3];
        EXPECT_EQ(session->observed().faults.size(), 1u);
        // The document must still be zero throughout. As the row buffer holds zeros too, the
        // status and the fault count carry the main proof of the refusal.
        EXPECT_EQ(std::count(session->document().rgba.begin(), session->document().rgba.end(), 0),
                  static_cast<std::ptrdiff_t>(session->document().rgba.size()));
    }
}

TEST(HostServices, BuffersAreAllocatedLockedUnlockedAndFreedByIdentifier) {
    // `failed` starts at 77 so that the 0 expected later must have been written by the refused
    // allocation. `afterFree` likewise starts non-null, so its null must come from the lock.
    BufferId id = 0, failed = 77;
    void* bytes = nullptr;
    void* afterFree = reinterpret_cast<void*>(1);
    int16_t allocated = -1;
    auto session = ActingSession([&](int16_t selector, FormatRecord& record, int16_t*) {
        if (selector != 2) return;
        const BufferServices& buffers = *record.bufferServices;
        allocated = buffers.allocate(4096, &id);
        bytes = buffers.lock(id, 1);
        // Writes the whole buffer, so the memory behind the lock has to be usable over all 4096
        // bytes.
        if (bytes != nullptr) std::memset(bytes, 0x5A, 4096);
        buffers.unlock(id);
        buffers.free(id);
        // Uses the identifier after its buffer was freed, on purpose: the lock must answer null
        // and be recorded as a fault.
        afterFree = buffers.lock(id, 1);
        EXPECT_NE(buffers.allocate(-1, &failed), 0);
    });
    ASSERT_NE(session, nullptr);
    // Runs read start alone, without the rest of an open.
    session->Call(2);
    EXPECT_EQ(allocated, 0);
    EXPECT_NE(id, 0u);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(afterFree, nullptr);
    EXPECT_EQ(failed, 0u);
    // Only what succeeded is counted: the lock after the free and the allocation of -1 bytes leave
    // each count at 1.
    const BufferPool::Counts& counts = session->buffers().counts();
    EXPECT_EQ(counts.allocated, 1);
    EXPECT_EQ(counts.locked, 1);
    EXPECT_EQ(counts.unlocked, 1);
    EXPECT_EQ(counts.freed, 1);
    EXPECT_EQ(session->buffers().LiveCount(), 0);
    ASSERT_EQ(session->observed().faults.size(), 1u);  // the lock after the free
}

TEST(HostServices, BufferAllocationFailsWithTheStatusATestAsksFor) {
    SessionOptions options;
    options.bufferAllocateStatus = -108;
    // The identifier starts at 5 because a failed allocation must reset it to 0 and not merely
    // leave it alone.
    BufferId id = 5;
    int16_t status = 0;
    auto session = ActingSession(
        [&](int16_t, FormatRecord& record, int16_t*) { status = record.bufferServices->allocate(16, &id); }, options);
    ASSERT_NE(session, nullptr);
    session->Call(2);
    EXPECT_EQ(status, -108);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(session->buffers().LiveCount(), 0);
}

TEST(HostServices, HandlesComeZeroFilledAndAreDisposedOfOnce) {
    HostHandle globals = nullptr, other = nullptr;
    bool zeroFilled = false;
    // The fault count is not the session's own and may already hold faults of earlier tests, so
    // the test compares against its value beforehand.
    const int64_t faultsBefore = HandleFaultCount();
    auto session = ActingSession([&](int16_t, FormatRecord& record, int16_t*) {
        globals = record.allocateHandle(64);
        other = record.handleServices->newHandle(12);
        if (globals != nullptr) {
            // A handle points to the pointer to its block, so one dereference gives the 64 bytes.
            const auto* bytes = static_cast<const uint8_t*>(*globals);
            zeroFilled = std::all_of(bytes, bytes + 64, [](uint8_t b) { return b == 0; });
        }
        record.handleServices->disposeHandle(other);
        record.handleServices->disposeHandle(other);
    });
    ASSERT_NE(session, nullptr);
    session->Call(1);
    // `globals` was not disposed of, so its size can still be asked for after the call has
    // returned.
    EXPECT_EQ(HandleSize(globals), 64);
    EXPECT_TRUE(zeroFilled);
    EXPECT_FALSE(IsLiveHandle(other));
    EXPECT_EQ(HandleFaultCount(), faultsBefore + 1);  // the second disposal
}

TEST(HostServices, AllocateHandleFailsWhenATestAsks) {
    SessionOptions options;
    options.failAllocateHandle = true;
    // Starts non-null, so that the null expected below has to be the host's answer.
    HostHandle handle = reinterpret_cast<HostHandle>(1);
    auto session = ActingSession([&](int16_t, FormatRecord& record, int16_t*) { handle = record.allocateHandle(64); },
                                 options);
    ASSERT_NE(session, nullptr);
    session->Call(1);
    EXPECT_EQ(handle, nullptr);
}

TEST(HostServices, ServicesAreAcquiredAndReleasedByNameAndVersion) {
    // Only the address of this object matters: the host must hand back the very pointer that was
    // registered.
    static const int kTable = 0;
    const std::string name = "df135115-c769-11d0-8079-00c04fd7ec47";
    struct Step {
        bool acquire;
        int32_t version;
        bool succeeds;
    };
    // The steps run in order within one call and build on each other: the third gives back what
    // the first acquired, which leaves the fourth with nothing to release.
    const Step steps[] = {
        {true, 2, true},    // registered version
        {true, 1, false},   // another version of the same name
        {false, 2, true},   // release of the held one
        {false, 2, false},  // release without an acquire
    };
    std::vector<const void*> tables;
    std::vector<int32_t> statuses;
    auto session = ActingSession([&](int16_t, FormatRecord& record, int16_t*) {
        for (const Step& step : steps) {
            // Preset to a valid address, so the null expected for the refused version 1 shows that
            // a failed acquire clears the caller's pointer.
            const void* table = &tables;
            statuses.push_back(step.acquire ? record.basicServices->acquire(name.c_str(), step.version, &table)
                                            : record.basicServices->release(name.c_str(), step.version));
            if (step.acquire) tables.push_back(table);
        }
    });
    ASSERT_NE(session, nullptr);
    // Registration has to come before the call, since the plug-in looks the service up while the
    // call runs.
    session->services().Register(name, 2, &kTable);
    session->Call(3);
    ASSERT_EQ(statuses.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(statuses[i] == 0, steps[i].succeeds) << "step " << i;
    EXPECT_EQ(tables, (std::vector<const void*>{&kTable, nullptr}));
    EXPECT_EQ(session->services().Held(name, 2), 0);
    // Asking for a version that is not registered is an ordinary refusal and adds no fault.
    EXPECT_EQ(session->observed().faults.size(), 1u);  // the release without an acquire
}

TEST(HostServices, AServiceStillHeldWhenTheOpenEndsIsAFault) {
    static const int kTable = 0;
    auto session = ActingSession([&](int16_t selector, FormatRecord& record, int16_t*) {
        const void* table = nullptr;
        // Acquires in read continue and never releases, so the service is still held when the
        // selectors are done.
        if (selector == 3) record.basicServices->acquire("list", 1, &table);
    });
    ASSERT_NE(session, nullptr);
    session->services().Register("list", 1, &kTable);
    // A full open is needed here, as the check for held services belongs to its end.
    session->Open();
    ASSERT_EQ(session->observed().faults.size(), 1u);
    EXPECT_NE(session->observed().faults[0].find("still held"), std::string::npos);
}

TEST(HostAbortTest, AnswersAStopRequestedFromAnotherThread) {
    std::vector<uint8_t> answers;
    auto session = ActingSession([&](int16_t, FormatRecord& record, int16_t*) { answers.push_back(record.abortTest()); });
    ASSERT_NE(session, nullptr);
    session->Call(3);
    // Ctrl-C arrives on a thread of its own.
    std::thread interrupt([&] { session->RequestAbort(); });
    // Waiting for the thread puts the request before the second call for certain, so the answers
    // must be 0 and then 1.
    interrupt.join();
    session->Call(3);
    EXPECT_EQ(answers, (std::vector<uint8_t>{0, 1}));
}

TEST(HostAbortTest, TestControlsStopAtACallOrAfterAProgressPoint) {
    // A `fromCall` of 0 and an empty `atProgress` each leave their control off. With `fromCall` 2
    // the first test answers 0 and the second and later ones 1. With `atProgress` 512 both tests
    // before the report answer 0 and both after it 1.
    struct Case {
        int32_t fromCall;
        std::optional<int32_t> atProgress;
        std::vector<uint8_t> expected;  // answers to: test, test, report 512, test, test
    };
    const Case cases[] = {
        {0, std::nullopt, {0, 0, 0, 0}},
        {2, std::nullopt, {0, 1, 1, 1}},
        {0, 512, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        options.abortFromCall = c.fromCall;
        options.abortAtProgress = c.atProgress;
        std::vector<uint8_t> answers;
        auto session = ActingSession(
            [&](int16_t, FormatRecord& record, int16_t*) {
                answers.push_back(record.abortTest());
                answers.push_back(record.abortTest());
                record.progressReport(512, 1024);
                answers.push_back(record.abortTest());
                answers.push_back(record.abortTest());
            },
            options);
        ASSERT_NE(session, nullptr);
        session->Call(3);
        EXPECT_EQ(answers, c.expected) << "from call " << c.fromCall;
        // The report is recorded even where an earlier abort test has already answered 1.
        EXPECT_EQ(session->observed().progress, (std::vector<std::pair<int32_t, int32_t>>{{512, 1024}}));
    }
}

TEST(HostDocument, OpeningPassesTheFileReferenceAndTheFullPath) {
    // The plug-in does nothing and no selector is called: the record's file fields must be filled
    // by opening the document alone.
    auto session = ActingSession([](int16_t, FormatRecord&, int16_t*) {});
    ASSERT_NE(session, nullptr);
    const FormatRecord& record = session->record();
    EXPECT_NE(record.fileRef, 0);
    ASSERT_NE(record.fileSpec, nullptr);
    EXPECT_EQ(std::wstring(record.fileSpec->path), platform_test::ScratchPath(L"scene.obj"));

    // A session without a plug-in is enough here, since a missing file has to be refused when the
    // document is opened.
    HostSession other;
    std::string reason;
    EXPECT_FALSE(other.OpenDocument(platform_test::ScratchPath(L"missing.obj"), &reason));
    EXPECT_NE(reason.find("cannot open"), std::string::npos) << reason;
}

// The Linux path of a Windows one, as a user gives it to objhost under Wine.
std::wstring LinuxPath(const std::wstring& windowsPath) {
    using ToUnix = char*(HOSTCALL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine's kernel32 exports this function. Elsewhere the answer is an empty path, which the
    // caller's check for a leading slash turns into a failed test.
    if (toUnix == nullptr) return {};
    char* unix = toUnix(windowsPath.c_str());
    if (unix == nullptr) return {};
    std::wstring path(unix, unix + std::strlen(unix));
    // Wine allocates the returned string on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// Gives the session Linux paths for both files and expects each to load, with the document's path
// reported in its full Windows form.
TEST(HostDocument, LinuxPathsOfPlugInAndDocumentAreMadeFull) {
    const std::wstring plugin = LinuxPath(BesideExecutable(L"fixture_plugin.dll"));
    const std::wstring document = LinuxPath(platform_test::ScratchFile(L"linux.obj", "v 0 0 0\n"));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the path begins with a slash.
    ASSERT_EQ(plugin.rfind(L"/", 0), 0u);
    HostSession session;
    std::string reason;
    EXPECT_TRUE(session.LoadPlugin(plugin, &reason)) << reason;
    EXPECT_TRUE(session.OpenDocument(document, &reason)) << reason;
    EXPECT_EQ(session.documentPath(), platform_test::ScratchPath(L"linux.obj"));
}

}  // namespace
