// Read start, read continue with its row loop, and read finish, seen from the
// host: the document fields, the rows handed over, the 3D-layer record, the
// renderer commands, and what is left behind when the read ends early.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/stores/handles.h"
#include "tests/common/field_table.h"
#include "tests/entry/probe_plugin.h"

namespace {

using standin::CommitRecord;
using standin::LayerMode;
using standin::SessionOptions;

constexpr uint32_t kWidthKey = 0x57647468;   // 'Wdth'
constexpr uint32_t kHeightKey = 0x48676874;  // 'Hght'
// A finished rendering is one create, one band command per band and one destroy. The destroy is
// also expected after a create that failed.
constexpr int16_t kCreate = 100, kBand = 101, kDestroy = 102;

// A size of 0 means the host has no wish for that side, which is what sends read start into its
// size step when no pixels are wanted.
SessionOptions Options(int32_t columns, int32_t rows, LayerMode layer, bool pixels = false) {
    SessionOptions options;
    options.requestedColumns = columns;
    options.requestedRows = rows;
    options.layer = layer;
    options.renderPixels = pixels;
    return options;
}

// The probe renderer writes each pixel's row and column; the host's plane
// order puts plane 0 in byte 2, so the document reads them back as below.
void ExpectRenderedPixel(const standin::Document& document, int32_t row, int32_t column) {
    // Four bytes per pixel, rows packed without padding. Row 1023, column 1023 of a 1024-column
    // document starts at byte 4194300. The cast makes the product std::size_t instead of 32-bit
    // int.
    const uint8_t* pixel = &document.rgba[(std::size_t(row) * document.columns + column) * 4];
    // Values are cut to one byte, so row 1023, column 1023 reads 255, 3, 255: the low byte of the
    // column, then the high and low bytes of the row. The high byte is what tells row 1023 from
    // row 255.
    EXPECT_EQ(pixel[0], uint8_t(column)) << row << "," << column;
    EXPECT_EQ(pixel[1], uint8_t(row >> 8)) << row << "," << column;
    EXPECT_EQ(pixel[2], uint8_t(row)) << row << "," << column;
    EXPECT_EQ(pixel[3], 0xA5) << row << "," << column;
}

// Every row of the document handed over once, in order, from one band
// buffer of `bandRows` rows.
void ExpectRowsCommittedInBands(const std::vector<CommitRecord>& commits, int32_t rows, int32_t columns,
                                int32_t bandRows, bool wide) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
    // on with its remaining checks.
    ASSERT_EQ(int32_t(commits.size()), rows);
    // The first row's address stands for the start of the band buffer. Addresses are only
    // compared, never read through, so this works after the buffer has been freed.
    const auto* buffer = static_cast<const uint8_t*>(commits[0].pixelData);
    for (int32_t row = 0; row < rows; ++row) {
        const CommitRecord& commit = commits[row];
        // Top, left, bottom, right, with bottom and right exclusive: row 5 of an 8-column document
        // is {5, 0, 6, 8}.
        const int32_t area[4] = {row, 0, row + 1, columns};
        for (int i = 0; i < 4; ++i) {
            // Just one of the two area forms may be filled; the other must still hold zeros.
            EXPECT_EQ(wide ? commit.area32[i] : commit.area16[i], area[i]) << row;
            EXPECT_EQ(wide ? commit.area16[i] : commit.area32[i], 0) << row;
        }
        // The buffer is reused from its start for every band. With 1024-row bands and 8 columns,
        // row 1024 is back at offset 0 and row 2499 lies at row 451 of the buffer, byte 14432.
        EXPECT_EQ(commit.pixelData, buffer + std::ptrdiff_t(row % bandRows) * columns * 4) << row;
    }
}

TEST(ReadStart, DescribesTheDocumentAndReportsItsProgress) {
    probe::ProbeHost host(Options(640, 480, LayerMode::Marker));
    host.OpenSomeDocument();
    ASSERT_EQ(host.Call(1), 0);
    // A non-null pointer planted before read start makes the null check further down prove that
    // read start clears the field itself.
    host.record().pixelData = reinterpret_cast<void*>(0x1234);
    ASSERT_EQ(host.Call(2), 0);

    const FormatRecord& record = host.record();
    // With pixels not wanted, the host's 640 x 480 is taken as it is, in both the short and the
    // 32-bit fields. The row stride follows from it: 640 columns of 4 bytes are 2560.
    ExpectFields({
        {"colorMode", double(record.colorMode), 3},
        {"bitDepth", double(record.bitDepth), 8},
        {"planeCount", double(record.planeCount), 4},
        {"resolutionH", double(record.resolutionH), 0x00480000},
        {"resolutionV", double(record.resolutionV), 0x00480000},
        {"firstPlane", double(record.firstPlane), 0},
        {"lastPlane", double(record.lastPlane), 3},
        {"columnStride", double(record.columnStride), 4},
        {"planeStride", double(record.planeStride), 1},
        {"imageColumns", double(record.imageColumns), 640},
        {"imageRows", double(record.imageRows), 480},
        {"imageColumns32", double(record.imageColumns32), 640},
        {"imageRows32", double(record.imageRows32), 480},
        {"rowStride", double(record.rowStride), 2560},
        {"layer3D", double(record.layer3D), 1},
    });
    // Entry i is the byte that plane i goes to, so planes 0 and 2 change places while 1 and 3
    // stay.
    EXPECT_EQ(std::vector<int16_t>(record.planeOrder, record.planeOrder + 4), (std::vector<int16_t>{2, 1, 0, 3}));
    EXPECT_EQ(record.pixelData, nullptr);
    EXPECT_EQ(host.Dialogs().sizeDialog, 0);
    // Pairs of done and total. Read start reports twice, and the tests of early ends rely on it
    // reporting no other value.
    EXPECT_EQ(host.session().observed().progress, (std::vector<std::pair<int32_t, int32_t>>{{0, 1024}, {2, 1024}}));

    // The file was measured through the host's file reference.
    int32_t fileLength = 0;
    // The globals are a raw block of bytes, so the length is copied out of byte 20 and not read
    // through a cast pointer.
    std::memcpy(&fileLength, host.Globals() + 20, sizeof fileLength);
    EXPECT_EQ(fileLength, int32_t(std::filesystem::file_size(host.session().documentPath())));
    // No row buffer is obtained at read start unless pixels are wanted.
    EXPECT_EQ(host.session().buffers().counts().allocated, 0);
}

TEST(ReadStart, MissingHeightRunsTheSizeStep) {
    // Stored parameters settle the size without a dialog, in place of the
    // host's wish for the width.
    probe::ProbeHost stored(Options(640, 0, LayerMode::Marker));
    stored.OpenSomeDocument();
    // Both stored values replace the host's, even a height of 0: the result is 800 columns and 0
    // rows, answered with success and without a second attempt to find a height.
    stored.session().SetStoredParameters({{kWidthKey, 800}, {kHeightKey, 0}});
    ASSERT_EQ(stored.Call(1), 0);
    EXPECT_EQ(stored.Call(2), 0);
    EXPECT_EQ(stored.Dialogs().sizeDialog, 0);
    EXPECT_EQ(stored.record().imageColumns, 800);
    EXPECT_EQ(stored.record().imageRows, 0);

    // Without them the dialog is asked; cancelling it leaves the document
    // described but unsized.
    probe::ProbeHost asked(Options(640, 0, LayerMode::Marker));
    asked.OpenSomeDocument();
    ASSERT_EQ(asked.Call(1), 0);
    // The cancel status comes back after the colour mode was written but before the size and the
    // 3D-layer mark, which is why those stay 0 below.
    EXPECT_EQ(asked.Call(2), -128);
    EXPECT_EQ(asked.Dialogs().sizeDialog, 1);
    EXPECT_EQ(asked.record().colorMode, 3);
    EXPECT_EQ(asked.record().imageColumns, 0);
    EXPECT_EQ(asked.record().imageRows, 0);
    EXPECT_EQ(asked.record().layer3D, 0u);
}

// Covers how play mode, stored parameters and the dialog's answer combine. Mode 0 asks only when
// nothing is stored, mode 1 asks even then, and mode 2 does not ask and falls back to 1024 x 1024.
TEST(ReadStart, SizeDialogOpensOnTheDefaultsAndWhatItAcceptsSizesTheDocument) {
    struct Case {
        const char* name;
        int16_t playMode;
        bool stored;      // 'Wdth' 300 and 'Hght' 200 are stored
        bool confirms;    // the dialog answers OK with 640 x 480
        int16_t status;
        int16_t columns, rows;
        int32_t dialogRuns;
    };
    // The dialog is set to confirm even in the cases that must not show it, so a dialog run by
    // mistake would appear as 640 x 480 in the record as well as in the run count.
    const Case cases[] = {
        {"asked, confirmed", 0, false, true, 0, 640, 480, 1},
        {"asked, cancelled", 0, false, false, -128, 0, 0, 1},
        {"stored, dialog wanted anyway", 1, true, true, 0, 640, 480, 1},
        {"stored, no dialog wanted", 0, true, true, 0, 300, 200, 0},
        {"dialog never wanted", 2, false, true, 0, 1024, 1024, 0},
    };
    // Only the address matters: it stands for a window and must reach the dialog unchanged.
    int parentWindow = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = Options(0, 0, LayerMode::Marker);
        options.playMode = c.playMode;
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        if (c.stored) host.session().SetStoredParameters({{kWidthKey, 300}, {kHeightKey, 200}});
        host.record().windowInfo->mainWindow = &parentWindow;
        host.SetSizeDialog(c.confirms, 640, 480);
        ASSERT_EQ(host.Call(1), 0);
        EXPECT_EQ(host.Call(2), c.status);
        EXPECT_EQ(host.record().imageColumns, c.columns);
        EXPECT_EQ(host.record().imageRows, c.rows);
        // Stops here on a mismatch, since the values the dialog opened on mean something only if
        // it ran.
        ASSERT_EQ(host.Dialogs().sizeDialog, c.dialogRuns);
        if (c.dialogRuns == 0) continue;
        const SizeDialogValues openedOn = host.SizeDialogOpenedOn();
        // The dialog starts from the defaults even in the case where 300 x 200 is stored, so
        // stored sizes do not prefill it.
        EXPECT_EQ(openedOn.width, 1024);
        EXPECT_EQ(openedOn.height, 1024);
        EXPECT_EQ(openedOn.playMode, c.playMode);
        EXPECT_EQ(openedOn.parentWindow, &parentWindow);
    }
}

// Wanting pixels overrides the host's 640 x 480, and the stride becomes 1024 x 4 = 4096 bytes.
TEST(ReadStart, PixelsAreAlways1024SquareInOneLockedBuffer) {
    probe::ProbeHost host(Options(640, 480, LayerMode::Marker, true));
    host.OpenSomeDocument();
    ASSERT_EQ(host.Call(1), 0);
    ASSERT_EQ(host.Call(2), 0);
    EXPECT_EQ(host.record().imageColumns, 1024);
    EXPECT_EQ(host.record().imageRows, 1024);
    EXPECT_EQ(host.record().rowStride, 4096);
    EXPECT_EQ(host.session().buffers().counts().allocated, 1);
    // The buffer stays locked after read start returns, because its address has to remain valid
    // for the calls that follow.
    EXPECT_EQ(host.session().buffers().counts().locked, 1);
    // Read finish is called without read continue, so it must free the row buffer on its own.
    ASSERT_EQ(host.Call(4), 0);
    EXPECT_EQ(host.session().buffers().LiveCount(), 0);
    // The size recorded for replay is the one used, not the one the host asked for.
    EXPECT_EQ(host.session().StoredParameters(), (std::vector<standin::ScriptEntry>{{kWidthKey, 1024}, {kHeightKey, 1024}}));
}

TEST(ReadStart, FailedRowBufferAnswersTheHostStatusAndStillDescribesTheDocument) {
    SessionOptions options = Options(0, 0, LayerMode::Marker, true);
    // Makes the host refuse the allocation. Its status must come back unchanged, with size and
    // layer mark already written.
    options.bufferAllocateStatus = -108;
    probe::ProbeHost host(options);
    host.OpenSomeDocument();
    ASSERT_EQ(host.Call(1), 0);
    EXPECT_EQ(host.Call(2), -108);
    EXPECT_EQ(host.record().imageRows, 1024);
    EXPECT_EQ(host.record().layer3D, 1u);
    EXPECT_EQ(host.session().buffers().LiveCount(), 0);
}

// The stop arrives after the buffer was obtained, so read start has to give it back itself. Unlike
// a refused allocation, a stop here leaves the 3D-layer mark unset.
TEST(ReadStart, StopAtProgressTwoFreesTheRowBuffer) {
    SessionOptions options = Options(0, 0, LayerMode::Marker, true);
    options.abortAtProgress = 2;
    probe::ProbeHost host(options);
    host.OpenSomeDocument();
    ASSERT_EQ(host.Call(1), 0);
    EXPECT_EQ(host.Call(2), -128);
    EXPECT_EQ(host.session().buffers().counts().allocated, 1);
    EXPECT_EQ(host.session().buffers().LiveCount(), 0);
    EXPECT_EQ(host.record().layer3D, 0u);
}

// With a layer record and no pixels the scene is the whole delivery: the renderer is not started
// and no row is committed.
TEST(ReadContinue, LayerRecordWithoutPixelsReceivesTheSceneAndNoRows) {
    probe::ProbeHost host(Options(64, 32, LayerMode::Record));
    host.OpenSomeDocument();
    const int64_t faultsBefore = standin::HandleFaultCount();
    HostHandle lent = nullptr;
    // Runs while the descriptor is still lent, the only time at which its handle can be inspected.
    // The handle is kept to show later that it died.
    host.session().options().onReadContinued = [&](standin::HostSession& session) {
        lent = session.layer().sceneDescriptor;
        EXPECT_TRUE(standin::IsLiveHandle(lent));
        EXPECT_EQ(session.layer().reserved12, 0);
        EXPECT_EQ(session.layer().reserved20, 0);
        EXPECT_EQ(session.layer().sceneDelivered, 1);
    };
    ASSERT_EQ(host.Call(1), 0);
    ASSERT_EQ(host.Call(2), 0);
    // Values other than 0 are planted so that the zeros seen in the callback must have been
    // written during the open.
    host.session().layer().reserved12 = 7;
    host.session().layer().reserved20 = 7;
    EXPECT_EQ(host.Open().status, 0);

    // Also proves that the callback ran; otherwise its checks would have been skipped unnoticed.
    ASSERT_NE(lent, nullptr);
    // The handle is lent only for the length of read continue. Asking about a dead handle must not
    // count as a fault, which the next check confirms.
    EXPECT_FALSE(standin::IsLiveHandle(lent));
    EXPECT_EQ(standin::HandleFaultCount(), faultsBefore);
    EXPECT_TRUE(host.RenderCommands().empty());
    EXPECT_TRUE(host.session().observed().commits.empty());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(host.session().observed().faults.empty()) << host.session().observed().faults.front();
}

// The rows must come out alike in both modes; only the lent descriptor differs.
TEST(ReadContinue, PixelsAreDeliveredRowByRowWithOrWithoutALayerRecord) {
    for (LayerMode layer : {LayerMode::Marker, LayerMode::Record}) {
        SCOPED_TRACE(layer == LayerMode::Record ? "record" : "marker");
        probe::ProbeHost host(Options(0, 0, layer, true));
        host.OpenSomeDocument();
        const int64_t handlesBefore = standin::LiveHandleCount();
        const int64_t faultsBefore = standin::HandleFaultCount();
        bool lentAlive = false;
        host.session().options().onReadContinued = [&](standin::HostSession& session) {
            lentAlive = standin::IsLiveHandle(session.layer().sceneDescriptor);
        };
        ASSERT_EQ(host.Open().status, 0);

        // With a mere marker there is no record to fill, so no live descriptor may be seen.
        EXPECT_EQ(lentAlive, layer == LayerMode::Record);
        EXPECT_EQ(host.RenderCommands(), (std::vector<int16_t>{kCreate, kBand, kDestroy}));
        ExpectRowsCommittedInBands(host.session().observed().commits, 1024, 1024, 1024, false);
        // Column 1023 is the last of each row, so a wrong stride or a short row shows here.
        for (int32_t row : {0, 255, 1023}) ExpectRenderedPixel(host.session().document(), row, 1023);
        // Globals, size parameters and stored parameters stay with the host.
        EXPECT_EQ(standin::LiveHandleCount(), handlesBefore + 3);
        EXPECT_EQ(standin::HandleFaultCount(), faultsBefore);
        EXPECT_TRUE(host.session().observed().faults.empty());
    }
}

TEST(ReadContinue, TallDocumentsAreRenderedInBandsOf1024Rows) {
    probe::ProbeHost host(Options(8, 2500, LayerMode::None));
    host.OpenSomeDocument();
    ASSERT_EQ(host.Open().status, 0);
    // 2500 rows make bands of 1024, 1024 and 452, hence three band commands between one create and
    // one destroy.
    EXPECT_EQ(host.RenderCommands(), (std::vector<int16_t>{kCreate, kBand, kBand, kBand, kDestroy}));
    ExpectRowsCommittedInBands(host.session().observed().commits, 2500, 8, 1024, false);
    // The first and last row of each band, where an error in the band offset would show first.
    for (int32_t row : {0, 1023, 1024, 2047, 2048, 2499}) ExpectRenderedPixel(host.session().document(), row, 7);
    // The band buffer that read continue obtained for itself is gone.
    EXPECT_EQ(host.session().buffers().counts().allocated, 1);
    EXPECT_EQ(host.session().buffers().LiveCount(), 0);
}

TEST(ReadContinue, WideAreaHostsReceiveAreasIn32Bits) {
    SessionOptions options = Options(16, 3, LayerMode::Marker);
    options.wideAreas = true;
    probe::ProbeHost host(options);
    host.OpenSomeDocument();
    ASSERT_EQ(host.Open().status, 0);
    ExpectRowsCommittedInBands(host.session().observed().commits, 3, 16, 1024, true);
}

// A failed commit does not stop the loop, and each status replaces the one before. The statuses 0,
// -36, 0 therefore end as 0, while -36, 0, -39 end as -39.
TEST(ReadContinue, FailedRowHandOverLeavesTheStatusOfTheLastRow) {
    struct Case {
        std::vector<int16_t> statuses;
        int16_t answered;
    };
    for (const Case& c : {Case{{0, -36, 0}, 0}, Case{{-36, 0, -39}, -39}}) {
        SessionOptions options = Options(4, 3, LayerMode::Marker);
        options.commitStatuses = c.statuses;
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        ASSERT_EQ(host.Call(1), 0);
        ASSERT_EQ(host.Call(2), 0);
        EXPECT_EQ(host.Call(3), c.answered);
        EXPECT_EQ(host.session().observed().commits.size(), 3u);
        // The pointer must be cleared even after failures, since the band buffer is no longer
        // there to be read.
        EXPECT_EQ(host.record().pixelData, nullptr);
    }
}

// Ways the read ends early; none leaves a service held, a descriptor handle
// alive or a renderer running.
TEST(ReadContinue, EarlyEndsReleaseEverything) {
    struct Case {
        const char* name;
        bool sceneLoads, writerSucceeds, rendererStarts;
        std::optional<int32_t> abortAt;
        int16_t status;
        std::vector<int16_t> commands;
        std::vector<int32_t> progress;
    };
    // Progress 0 and 2 come from read start, the rest from read continue. The stop at 512 shows no
    // commands, so the renderer is created after that report. A renderer that fails to start is
    // still destroyed.
    const Case cases[] = {
        {"file unreadable", false, true, true, {}, -30501, {}, {0, 2, 3, 256, 512}},
        {"descriptor not built", true, false, true, {}, -30501, {}, {0, 2, 3, 256, 512}},
        {"renderer does not start", true, true, false, {}, -30501, {kCreate, kDestroy}, {0, 2, 3, 256, 512}},
        {"stop at 3", true, true, true, 3, -128, {}, {0, 2, 3}},
        {"stop at 256", true, true, true, 256, -128, {}, {0, 2, 3, 256}},
        {"stop at 512", true, true, true, 512, -128, {}, {0, 2, 3, 256, 512}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = Options(8, 8, LayerMode::Marker);
        options.abortAtProgress = c.abortAt;
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        host.SetReader(c.sceneLoads, c.writerSucceeds);
        host.SetRenderer(c.rendererStarts, false);
        ASSERT_EQ(host.Call(1), 0);
        ASSERT_EQ(host.Call(2), 0);
        // Counted after read start, so the comparison covers just what read continue creates.
        const int64_t handlesBefore = standin::LiveHandleCount();

        EXPECT_EQ(host.Call(3), c.status);
        EXPECT_EQ(host.RenderCommands(), c.commands);
        std::vector<int32_t> progress;
        for (auto [done, total] : host.session().observed().progress) progress.push_back(done);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(standin::LiveHandleCount(), handlesBefore);
        // Must come before the faults are read, because a service still held becomes known through
        // this report.
        host.session().services().ReportHeld();
        EXPECT_TRUE(host.session().observed().faults.empty()) << host.session().observed().faults.front();
        EXPECT_TRUE(host.session().observed().commits.empty());
    }
}

// The longest path that fits has 2047 units, which with its terminator makes 2048. One unit more
// is refused, not cut short.
TEST(ReadContinue, PathsThatDoNotFitOrAreMissingCannotBeRead) {
    struct Case {
        std::size_t length;  // UTF-16 units without the terminator
        bool loads;
    };
    for (const Case& c : {Case{2047, true}, Case{2048, false}}) {
        probe::ProbeHost host(Options(8, 8, LayerMode::Record));
        host.OpenSomeDocument();
        // The drive prefix takes 3 units and the rest is a non-ASCII letter of one unit each, so a
        // conversion that loses characters would show in the comparison.
        std::wstring path = L"C:\\" + std::wstring(c.length - 3, L'\x00e9');
        // Points into the local path, which must outlive the calls below.
        FileSpec document{path.c_str()};
        host.record().fileSpec = &document;
        ASSERT_EQ(host.Call(1), 0);
        ASSERT_EQ(host.Call(2), 0);
        EXPECT_EQ(host.Call(3), c.loads ? 0 : -30501) << c.length;
        std::u16string loaded;
        EXPECT_EQ(host.Loads(&loaded), c.loads ? 1 : 0);
        // In the refused case nothing was loaded, so the string stays empty and must differ from
        // the path.
        EXPECT_EQ(loaded == std::u16string(path.begin(), path.end()), c.loads) << "the path was not passed whole";
        // The spec and the path end before the host does, so the record must not keep pointing at
        // them.
        host.record().fileSpec = nullptr;
    }

    probe::ProbeHost host(Options(8, 8, LayerMode::Marker));
    host.OpenSomeDocument();
    ASSERT_EQ(host.Call(1), 0);
    ASSERT_EQ(host.Call(2), 0);
    // Removed only after read start has succeeded, so the failure belongs to read continue, which
    // must answer before the reader is called.
    host.record().fileSpec = nullptr;
    EXPECT_EQ(host.Call(3), -30501);
    EXPECT_EQ(host.Loads(), 0);
}

}  // namespace
