// objhost's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/objhost/objhost_options.h"

namespace {

using objhost::Options;
using objhost::ParseOptions;

TEST(ObjhostOptions, AcceptsEveryOption) {
    Options options;
    std::string reason;
    ASSERT_TRUE(ParseOptions({L"-o", L"out.png", L"--size", L"640x480", L"--pixels", L"--layer", L"-v", L"--plugin",
                              L"C:\\p\\objformat.dll", L"scene.obj"},
                             &options, &reason))
        << reason;
    EXPECT_EQ(options.input, L"scene.obj");
    EXPECT_EQ(options.output, L"out.png");
    EXPECT_EQ(options.plugin, L"C:\\p\\objformat.dll");
    EXPECT_EQ(options.columns, 640);
    EXPECT_EQ(options.rows, 480);
    EXPECT_TRUE(options.pixels);
    EXPECT_TRUE(options.layer);
    EXPECT_TRUE(options.verbose);
    EXPECT_FALSE(options.help);
}

TEST(ObjhostOptions, ActionsPlayModesAndTheAboutBox) {
    Options options;
    std::string reason;
    ASSERT_TRUE(ParseOptions({L"--record", L"a.json", L"--replay", L"b.json", L"--play-mode", L"1", L"scene.obj"},
                             &options, &reason))
        << reason;
    EXPECT_EQ(options.recordTo, L"a.json");
    EXPECT_EQ(options.replayFrom, L"b.json");
    EXPECT_EQ(options.playMode, 1);
    EXPECT_FALSE(options.about);

    for (const wchar_t* mode : {L"0", L"2"}) {
        Options played;
        ASSERT_TRUE(ParseOptions({L"--play-mode", mode, L"scene.obj"}, &played, &reason)) << reason;
        EXPECT_EQ(played.playMode, mode[0] - L'0');
    }

    // The About box needs no file.
    Options about;
    ASSERT_TRUE(ParseOptions({L"--about"}, &about, &reason)) << reason;
    EXPECT_TRUE(about.about);
    EXPECT_TRUE(about.input.empty());
}

TEST(ObjhostOptions, DefaultsAndTheLastLayerChoice) {
    Options options;
    std::string reason;
    ASSERT_TRUE(ParseOptions({L"--layer", L"--no-layer", L"scene.obj"}, &options, &reason)) << reason;
    EXPECT_FALSE(options.layer);
    EXPECT_FALSE(options.pixels);
    EXPECT_EQ(options.columns, 0);
    EXPECT_EQ(options.rows, 0);
    EXPECT_TRUE(options.output.empty());
    EXPECT_TRUE(options.plugin.empty());
    EXPECT_EQ(options.playMode, 0);
    EXPECT_TRUE(options.recordTo.empty());
    EXPECT_TRUE(options.replayFrom.empty());

    Options help;
    EXPECT_TRUE(ParseOptions({L"-h"}, &help, &reason));
    EXPECT_TRUE(help.help);
}

TEST(ObjhostOptions, RefusesWithOneLineReasons) {
    struct Case {
        std::vector<std::wstring> arguments;
        const char* reason;
    };
    const Case cases[] = {
        {{L"--colour", L"a.obj"}, "unknown option '--colour'"},
        {{L"-x", L"a.obj"}, "unknown option '-x'"},
        {{L"--size", L"640", L"a.obj"}, "bad size '640': give WxH, each from 1 to 32767"},
        {{L"--size", L"0x480", L"a.obj"}, "bad size '0x480': give WxH, each from 1 to 32767"},
        {{L"--size", L"640x32768", L"a.obj"}, "bad size '640x32768': give WxH, each from 1 to 32767"},
        {{L"--size", L"640x480px", L"a.obj"}, "bad size '640x480px': give WxH, each from 1 to 32767"},
        {{L"--size", L"-640x480", L"a.obj"}, "bad size '-640x480': give WxH, each from 1 to 32767"},
        {{L"--size", L"99999999999x1", L"a.obj"}, "bad size '99999999999x1': give WxH, each from 1 to 32767"},
        {{L"a.obj", L"-o"}, "-o needs a value"},
        {{L"a.obj", L"b.obj"}, "more than one file given ('b.obj')"},
        {{L"-v"}, "no OBJ file given (objhost -h for help)"},
        {{L"--play-mode", L"3", L"a.obj"}, "bad play mode '3': give 0, 1 or 2"},
        {{L"--play-mode", L"-1", L"a.obj"}, "bad play mode '-1': give 0, 1 or 2"},
        {{L"--play-mode", L"01", L"a.obj"}, "bad play mode '01': give 0, 1 or 2"},
        {{L"a.obj", L"--replay"}, "--replay needs a value"},
        {{L"a.obj", L"--record"}, "--record needs a value"},
        {{L"--about", L"a.obj"}, "--about opens no file ('a.obj')"},
    };
    for (const Case& c : cases) {
        Options options;
        std::string reason;
        EXPECT_FALSE(ParseOptions(c.arguments, &options, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(ObjhostOptions, OutputIsTheModelsNameWithPngInTheCurrentFolder) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"C:\\models\\teapot.obj", L"teapot.png"},
        {L"examples/room.scene.obj", L"room.scene.png"},
        {L"D:crate.OBJ", L"crate.png"},
        {L"noextension", L"noextension.png"},
        {L".hidden", L".hidden.png"},
    };
    for (const auto& [input, output] : cases) EXPECT_EQ(objhost::DefaultOutput(input), output);
}

}  // namespace
