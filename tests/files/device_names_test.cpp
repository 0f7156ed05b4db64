#include "files/device_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::u16string path;
    bool device;
};

TEST(DeviceNames, AreToldInAnyFolderCaseAndExtension) {
    const NameCase cases[] = {
        {u"CON", true},
        {u"nul", true},
        {u"Aux", true},
        {u"PRN", true},
        {u"COM1", true},
        {u"com9", true},
        {u"LPT1", true},
        {u"lpt9", true},
        {u"CONIN$", true},
        {u"conout$", true},
        {u"AUX.png", true},
        {u"con.tar.gz", true},
        {u"COM1 .png", true},  // the blank is dropped by the system
        {u"NUL:", true},
        {u"C:CON", true},
        {u"C:\\maps\\CON", true},
        {u"C:/maps/aux.png", true},
        {u"maps\\sub/LPT3.jpg", true},
        {u"\\\\.\\PIPE\\x", true},
        {u"\\\\.\\C:", true},
        {u"\\\\?\\C:\\maps\\wood.png", true},
        {u"//./pipe/x", true},
        {u"\\??\\pipe\\x", true},
        {u"\\??\\C:\\maps\\wood.png", true},
        {u"/?" "?/pipe/x", true},
        // Names that only begin or end like a device's are names of files.
        {u"", false},
        {u"COM0", false},
        {u"COM10", false},
        {u"LPT", false},
        {u"nul2.png", false},
        {u"console.png", false},
        {u"xcon", false},
        {u"CON\\wood.png", false},
        {u"C:\\AUX\\wood.png", false},
        {u"\\\\server\\share\\wood.png", false},
        {u"\\\\.", false},
        {u"\\??", false},
        {u"\\?\\x", false},
        {u"?\\??\\x", false},
        {u"C:\\maps\\wood.png", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(NamesDevice(c.path.c_str(), c.path.size()), c.device)
            << std::string(c.path.begin(), c.path.end());
    }
}

// Only the given length counts: a device name followed by more text in the
// buffer is told by the part it was given.
TEST(DeviceNames, AreToldWithinTheLengthGiven) {
    const std::u16string text = u"C:\\CON\\wood.png";
    EXPECT_TRUE(NamesDevice(text.c_str(), 6));
    EXPECT_FALSE(NamesDevice(text.c_str(), text.size()));
}

}  // namespace
