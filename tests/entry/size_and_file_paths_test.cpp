// The ways read start settles the size and measures the file, and how read
// finish records the size, each seen through the stand-in host: which
// status comes back, whether the dialog opens on stored parameters, and
// what the host's scripting record holds afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/stores/script_store.h"
#include "protocol/four_char_code.h"
#include "protocol/status.h"
#include "tests/entry/probe_plugin.h"

namespace {

using standin::ScriptEntry;
using standin::SessionOptions;

constexpr uint32_t kWidthKey = "Wdth"_fcc;
constexpr uint32_t kHeightKey = "Hght"_fcc;

// Stored parameters settle the size unless the play mode asks for the
// dialog anyway (1); the dialog then decides, and its answer, not the
// stored size, is what read finish records for the next replay.
TEST(SizePaths, PlayModeDecidesWhetherStoredParametersStand) {
    struct Case {
        int16_t playMode;
        int32_t dialogRuns;
        int32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 300, 200},
        {1, 1, 640, 480},
        {2, 0, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("play mode " + std::to_string(c.playMode));
        SessionOptions options;
        options.playMode = c.playMode;
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        host.session().SetStoredParameters({{kWidthKey, 300}, {kHeightKey, 200}});
        host.SetSizeDialog(true, 640, 480);
        ASSERT_EQ(host.Call(1), 0);
        ASSERT_EQ(host.Call(2), 0);
        EXPECT_EQ(host.Dialogs().sizeDialog, c.dialogRuns);
        EXPECT_EQ(host.record().imageColumns32, c.width);
        EXPECT_EQ(host.record().imageRows32, c.height);
        ASSERT_EQ(host.Call(4), 0);
        EXPECT_EQ(host.session().StoredParameters(),
                  (std::vector<ScriptEntry>{{kWidthKey, c.width}, {kHeightKey, c.height}}));
    }
}

// A host that was recording hands the plug-in a record mode; writing the
// size clears it, whichever way the size was settled.
TEST(SizePaths, WritingTheSizeClearsTheRecordMode) {
    for (bool pixels : {false, true}) {
        SCOPED_TRACE(pixels ? "pixels" : "no pixels");
        SessionOptions options;
        options.requestedColumns = 640;
        options.requestedRows = 480;
        options.renderPixels = pixels;
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        ASSERT_EQ(host.Call(1), 0);
        ASSERT_EQ(host.Call(2), 0);
        host.session().scriptParams().recordMode = 3;
        ASSERT_EQ(host.Call(4), 0);
        EXPECT_EQ(host.session().scriptParams().recordMode, 0);
        const int32_t side = pixels ? 1024 : 640;
        EXPECT_EQ(host.session().StoredParameters(),
                  (std::vector<ScriptEntry>{{kWidthKey, side}, {kHeightKey, pixels ? 1024 : 480}}));
    }
}

// A file reference that is no open file makes measuring the file fail.
// Without pixels and with a size from the host, that failure is read
// start's answer and the document stays unsized. When the size step runs,
// its status replaces the failure (the library's status is its own call's),
// and wanting pixels, the row buffer's status does.
TEST(SizePaths, FailedFileMeasureIsTheAnswerUnlessPixelsAreWanted) {
    struct Case {
        const char* name;
        int32_t columns, rows;
        bool pixels;
        int16_t status;
        int32_t width, height;
        uintptr_t layer3D;
    };
    const Case cases[] = {
        {"size known", 640, 480, false, hostBadFileRef, 0, 0, 0},
        {"size step runs", 0, 0, false, 0, 1024, 1024, 1},
        {"pixels wanted", 640, 480, true, 0, 1024, 1024, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options;
        options.requestedColumns = c.columns;
        options.requestedRows = c.rows;
        options.renderPixels = c.pixels;
        options.playMode = 2;  // the size step shows no dialog
        probe::ProbeHost host(options);
        host.OpenSomeDocument();
        ASSERT_EQ(host.Call(1), 0);
        const int32_t fileRef = host.record().fileRef;
        host.record().fileRef = 0;
        EXPECT_EQ(host.Call(2), c.status);
        host.record().fileRef = fileRef;
        EXPECT_EQ(host.record().colorMode, 3);
        EXPECT_EQ(host.record().imageColumns32, c.width);
        EXPECT_EQ(host.record().imageRows32, c.height);
        EXPECT_EQ(host.record().layer3D, c.layer3D);
        EXPECT_EQ(host.Dialogs().sizeDialog, 0);
        if (c.status == 0) {
            EXPECT_EQ(host.Call(4), 0);
        }
        EXPECT_EQ(host.session().buffers().LiveCount(), 0);
    }
}

}  // namespace
