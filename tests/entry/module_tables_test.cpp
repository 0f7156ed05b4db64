// The built modules' export and import tables against the names the host,
// its support library and the 3D runtime agree on. Windows refuses to load
// a module that imports a name its DLL does not export, so a decorated
// import (AboutDlgProc@16) keeps the plug-in out of any real host, however
// forgiving our stand-ins are.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "tests/entry/pe_tables.h"

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// What the host's support library exports, and so all a plug-in may import
// from it.
const Names kSupportLibraryEntries = {
    "InitializePIExpressDialogs", "DeinitializePIExpressDialogs", "PIDMWinExpressDialog",
    "CenterWindow",               "UtilReadDescriptors",          "UtilWriteDescriptors",
    "SetFPos",                    "GetFPos",                      "AboutDlgProc",
};
// The stand-in's controls for tests, under names no host library has.
const Names kStandInControls = {"StandInSetDialogInitFailure", "StandInDialogCallCounts", "StandInDialogOpenings"};

Names Union(Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
}

PeTables TablesOf(const fs::path& file) {
    PeTables tables;
    std::string reason;
    EXPECT_TRUE(ReadPeTables(file, tables, reason)) << reason;
    return tables;
}

struct ExportCase {
    const char* module;  // below the folder of the built programs
    Names exports;
};

void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.module; }

class ModuleExports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ModuleExports, AreExactlyTheAgreedNames) {
    const PeTables tables = TablesOf(fs::path(OBJFMT_MODULES_DIR) / GetParam().module);
    EXPECT_EQ(tables.exports, GetParam().exports);
    EXPECT_EQ(tables.unnamedExports, 0) << "exported by ordinal only";
}

INSTANTIATE_TEST_SUITE_P(
    Built, ModuleExports,
    ::testing::Values(ExportCase{"objformat.dll", {"ENTRYPOINT1", "OBJProc", "OBJAdvancedProc", "AboutDlgProc"}},
                      ExportCase{"PLUGIN.dll", Union(kSupportLibraryEntries, kStandInControls)},
                      ExportCase{"required/rt3d.dll", {"V4CCreateInstanceRT", "V4CRetireInstanceRT"}}),
    [](const auto& info) { return fs::path(info.param.module).stem().string(); });

// The plug-in uses every entry of the support library, by its plain name,
// and none of the stand-in's controls.
TEST(ModuleImports, FromTheSupportLibraryAreItsEntriesByName) {
    const PeTables tables = TablesOf(fs::path(OBJFMT_MODULES_DIR) / "objformat.dll");
    ASSERT_EQ(tables.imports.count("PLUGIN.dll"), 1u) << "the module imports nothing from PLUGIN.dll";
    EXPECT_EQ(tables.imports.at("PLUGIN.dll"), kSupportLibraryEntries);
}

}  // namespace
