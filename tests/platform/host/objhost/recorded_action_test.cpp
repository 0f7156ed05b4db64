// The recorded actions that objhost --record writes and --replay reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/objhost/recorded_action.h"
#include "tests/platform/host/scratch_files.h"

namespace {

using platform_test::ScratchFile;
using platform_test::ScratchPath;
using standin::ScriptEntry;

constexpr uint32_t kWidth = 0x57647468;   // 'Wdth'
constexpr uint32_t kHeight = 0x48676874;  // 'Hght'

TEST(RecordedAction, ReadsBackWhatWasWrittenInOrder) {
    const std::vector<ScriptEntry> entries = {{kWidth, 800}, {kHeight, 600}, {0x20202020, -2147483647 - 1}};
    const std::wstring path = ScratchPath(L"action.json");
    std::string reason;
    ASSERT_TRUE(objhost::WriteRecordedAction(path, entries, &reason)) << reason;
    std::vector<ScriptEntry> read;
    ASSERT_TRUE(objhost::ReadRecordedAction(path, &read, &reason)) << reason;
    EXPECT_EQ(read, entries);
}

TEST(RecordedAction, ReadsTheDocumentedForm) {
    const std::wstring path = ScratchFile(
        L"documented.json", R"({"parameters": [{"key": "Hght", "value": 480}, {"key": "Wdth", "value": 640}]})");
    std::vector<ScriptEntry> read;
    std::string reason;
    ASSERT_TRUE(objhost::ReadRecordedAction(path, &read, &reason)) << reason;
    EXPECT_EQ(read, (std::vector<ScriptEntry>{{kHeight, 480}, {kWidth, 640}}));
}

TEST(RecordedAction, RefusesWhatIsNotOneWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not a recorded action: no \"parameters\" list"},
        {"{\"parameters\": [", "not a recorded action: no \"parameters\" list"},
        {"[1, 2]", "not a recorded action: no \"parameters\" list"},
        {R"({"parameters": {"Wdth": 1}})", "not a recorded action: no \"parameters\" list"},
        {R"({"parameters": [{"key": "Wdt", "value": 1}]})", "a recorded parameter without a four-character key"},
        {R"({"parameters": [{"value": 1}]})", "a recorded parameter without a four-character key"},
        {R"({"parameters": [{"key": "Wdth", "value": 1.5}]})", "recorded parameter 'Wdth' has no 32-bit integer value"},
        {R"({"parameters": [{"key": "Wdth", "value": 2147483648}]})",
         "recorded parameter 'Wdth' has no 32-bit integer value"},
        {R"({"parameters": [{"key": "Wdth"}]})", "recorded parameter 'Wdth' has no 32-bit integer value"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEntry> read;
        std::string reason;
        EXPECT_FALSE(objhost::ReadRecordedAction(ScratchFile(L"bad.json", c.text), &read, &reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    std::vector<ScriptEntry> read;
    std::string reason;
    EXPECT_FALSE(objhost::ReadRecordedAction(ScratchPath(L"absent.json"), &read, &reason));
    EXPECT_EQ(reason, "cannot read the recorded action");
}

}  // namespace
