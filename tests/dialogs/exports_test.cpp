// The dialog procedures that the shipped module exports by name, run as a
// host would run them with the module's own templates.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "platform/host/process/module_path.h"
#include "protocol/support_library.h"
#include "tests/dialogs/dialog_driver.h"

namespace {

// Loads the shipped module anew for each test and frees it afterwards.
class ShippedExports : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryW(standin::BesideExecutable(L"objformat.dll").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        // Runs even when the assertion in SetUp failed, so the handle may be null.
        if (module_ != nullptr) FreeLibrary(module_);
    }
    DLGPROC Export(const char* name) const {
        // A missing name yields null, which the tests check before use. Going through void* avoids
        // warnings about casting between unlike function types.
        return reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_ = nullptr;
};

// Both export names must give the same address, so one run of the dialog covers the two.
TEST_F(ShippedExports, ObjProcUnderBothNamesRunsTheSizeDialog) {
    const DLGPROC proc = Export("OBJProc");
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(Export("OBJAdvancedProc"), proc);
    const auto* sizeTemplate = static_cast<LPCDLGTEMPLATEA>(PIDMWinExpressDialog(module_, 16001));
    ASSERT_NE(sizeTemplate, nullptr);

    // Created before the modal call, which blocks this thread until the driver's thread has closed
    // the dialog.
    DialogDriver driver("Alias|Wavefront", [](const DialogUser& user, std::vector<std::string>& notes) {
        if (user.Shown(20001) != "640") notes.push_back("width shows '" + user.Shown(20001) + "'");
        user.Type(20002, "30001");
        // 30001 is replaced by 30000 while typing, before OK is clicked.
        if (user.Shown(20002) != "30000") notes.push_back("height shows '" + user.Shown(20002) + "'");
        user.Click(IDOK);
    });
    SizeDialogValues values{640, 480, 0, nullptr};
    // The procedure receives the address of values through the dialog's parameter and writes the
    // confirmed size there; 1 is the result after OK.
    EXPECT_EQ(DialogBoxIndirectParamA(module_, sizeTemplate, nullptr, proc, reinterpret_cast<LPARAM>(&values)), 1);
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    EXPECT_EQ(values.width, 640);
    EXPECT_EQ(values.height, 30000);
}

TEST_F(ShippedExports, AboutDlgProcIsTheSupportLibrarysOwn) {
    const DLGPROC proc = Export("AboutDlgProc");
    ASSERT_NE(proc, nullptr);
    const auto* aboutTemplate = static_cast<LPCDLGTEMPLATEA>(PIDMWinExpressDialog(module_, 16000));
    ASSERT_NE(aboutTemplate, nullptr);
    DialogDriver driver("About Alias|Wavefront File Format",
                        [](const DialogUser& user, std::vector<std::string>&) { user.Press(VK_RETURN); });
    // This procedure is given no parameter, and the box ends with 0 on Enter.
    EXPECT_EQ(DialogBoxIndirectParamA(module_, aboutTemplate, nullptr, proc, 0), 0);
    for (const std::string& note : driver.Finish()) ADD_FAILURE() << note;
    EXPECT_TRUE(CentredOnScreen(driver.placement()));
}

}  // namespace
