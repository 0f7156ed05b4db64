// Names in a file that the system opens as something other than a file on
// disk: a device (the console, the null device, a serial port), a pipe or a
// folder. The reader opens none of them, answers at once, and reads the
// model as if the library were missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/non_files.h"
#include "tests/reader/test_files.h"

namespace {

// A library named as a device, a pipe or a folder is skipped like a missing
// one: the model loads with its faces and the default material alone.
TEST(HostileNames, ALibraryThatIsNoFileIsSkipped) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder.root())) {
        SCOPED_TRACE(name);
        const std::filesystem::path model =
            folder.Write("model.obj", "mtllib " + name + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        WithinTenSeconds([name, model] {
            const ScenePtr scene = Load(model);
            ASSERT_NE(scene, nullptr) << name;
            EXPECT_EQ(OnlyMesh(*scene).faceCount, 1) << name;
            const std::vector<const Material*> materials = Materials(*scene);
            ASSERT_EQ(materials.size(), 1u) << name;
            EXPECT_STREQ(materials[0]->name, "__GX_K7_3D_Default") << name;
        });
    }
}

// The model itself named as a device or a folder is no model.
TEST(HostileNames, AModelThatIsNoFileIsNotRead) {
    const TempFolder folder;
    for (const std::string& name : NonFiles(folder.root())) {
        SCOPED_TRACE(name);
        WithinTenSeconds([name, path = NonFilePath(folder.root(), name)] { EXPECT_EQ(Load(path), nullptr) << name; });
    }
}

}  // namespace
