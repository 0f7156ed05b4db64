// PLUGIN.dll as the plug-in imports it, and the runtime that the plug-in
// finds in the folder "required" beside the host's executable.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "platform/support/test_controls.h"
#include "protocol/status.h"
#include "protocol/support_library.h"
#include "tests/platform/host/platform_fixture.h"

namespace {

using namespace standin;

TEST(SupportLibrary, DialogLibraryOpensUnlessATestOrMissingServicesMakeItFail) {
    const BasicServices services{};
    struct Case {
        int32_t failControl;
        const void* services;
        bool fails;
    };
    const Case cases[] = {{0, &services, false}, {1, &services, true}, {0, nullptr, true}, {0, &services, false}};
    int32_t inits = 0, deinits = 0;
    StandInDialogCallCounts(&inits, &deinits);
    for (const Case& c : cases) {
        StandInSetDialogInitFailure(c.failControl);
        EXPECT_EQ(InitializePIExpressDialogs(c.services) != 0, c.fails) << c.failControl;
        DeinitializePIExpressDialogs(c.services);
    }
    int32_t initsAfter = 0, deinitsAfter = 0;
    StandInDialogCallCounts(&initsAfter, &deinitsAfter);
    EXPECT_EQ(initsAfter - inits, 4);
    EXPECT_EQ(deinitsAfter - deinits, 4);
}

TEST(SupportLibrary, FilePositionsOnTheHostsFileReference) {
    HostSession session;
    std::string reason;
    ASSERT_TRUE(session.OpenDocument(platform_test::ScratchFile(L"hundred.obj", std::string(100, '#')), &reason))
        << reason;
    const int32_t fileRef = session.record().fileRef;
    struct Case {
        int16_t mode;
        int32_t offset;
        int16_t status;
        int32_t position;  // after the call; unchanged when it fails
    };
    const Case cases[] = {
        {2, 0, hostNoError, 100},       // the end: how read start measures the file
        {0, 10, hostNoError, 10},       // from the start
        {1, 5, hostNoError, 15},        // from the current position
        {2, -30, hostNoError, 70},      // back from the end
        {1, -71, hostBadPosition, 70},  // before the start
        {0, 150, hostNoError, 150},     // beyond the end is a position too
        {3, 0, hostBadParameter, 150},  // no such mode
        {-1, 0, hostBadParameter, 150},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetFPos(fileRef, c.mode, c.offset), c.status) << "mode " << c.mode << ", offset " << c.offset;
        int32_t position = -1;
        EXPECT_EQ(GetFPos(fileRef, &position), hostNoError);
        EXPECT_EQ(position, c.position) << "mode " << c.mode << ", offset " << c.offset;
    }
}

TEST(SupportLibrary, FilePositionsRefuseBadReferencesAndPointers) {
    int32_t position = 7;
    EXPECT_EQ(SetFPos(0, 0, 0), hostBadFileRef);
    EXPECT_EQ(GetFPos(0, &position), hostBadFileRef);
    EXPECT_EQ(SetFPos(0xFFF0, 2, 0), hostBadFileRef);
    EXPECT_EQ(GetFPos(0xFFF0, &position), hostBadFileRef);
    EXPECT_EQ(position, 7);

    HostSession session;
    std::string reason;
    ASSERT_TRUE(session.OpenDocument(platform_test::ScratchFile(L"short.obj", "v 1 2 3\n"), &reason)) << reason;
    EXPECT_EQ(GetFPos(session.record().fileRef, nullptr), hostBadParameter);
}

TEST(RuntimeLibrary, LiesInRequiredAndExportsBothEntries) {
    const std::wstring path = BesideExecutable(L"required\\rt3d.dll");
    HMODULE runtime = LoadLibraryW(path.c_str());
    ASSERT_NE(runtime, nullptr) << "error " << GetLastError();
    using Create = void*(HOSTCALL*)();
    using Retire = void(HOSTCALL*)(void*);
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(runtime, "V4CCreateInstanceRT")));
    auto retire = reinterpret_cast<Retire>(reinterpret_cast<void*>(GetProcAddress(runtime, "V4CRetireInstanceRT")));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(retire, nullptr);
    // Whatever it creates (perhaps nothing yet) it must take back.
    retire(create());
    FreeLibrary(runtime);
}

}  // namespace
