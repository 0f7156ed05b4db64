// The shipped module opened on the bundled sample, checked against what the
// sample's text says, worked out here without the reader: every position in
// file order, turned into the scene's Z-up axes, and every material that
// the library defines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "protocol/four_char_code.h"

namespace {

struct FromText {
    std::vector<double> positions;  // x, -z, y per position
    std::vector<std::string> materials;
};

// A file that cannot be opened leaves its vector empty without an error, so the caller has to
// check the size.
FromText ReadSampleText(const std::string& obj, const std::string& mtl) {
    FromText text;
    std::ifstream model(obj);
    for (std::string line; std::getline(model, line);) {
        std::istringstream words(line);
        std::string statement;
        double x = 0, y = 0, z = 0;
        // All three numbers must parse or the line adds nothing. "v 1 2 3" is appended as 1, -3,
        // 2; a z of 0 becomes -0, which still compares equal to 0.
        if (words >> statement && statement == "v" && words >> x >> y >> z) text.positions.insert(text.positions.end(), {x, -z, y});
    }
    std::ifstream library(mtl);
    for (std::string line; std::getline(library, line);) {
        std::istringstream words(line);
        std::string statement, name;
        if (words >> statement && statement == "newmtl" && words >> name) text.materials.push_back(name);
    }
    return text;
}

TEST(ObjformatSample, TheLayerReceivesThePositionsAndMaterialsTheTextHolds) {
    const std::string folder = OBJFMT_EXAMPLES_DIR;
    const FromText expected = ReadSampleText(folder + "/still_life.obj", folder + "/still_life.mtl");
    // 347 positions give 1041 values. Without this check, an unreadable sample and a layer that
    // received nothing would compare as equal empty vectors.
    ASSERT_EQ(expected.positions.size(), 347u * 3);

    FromText received;
    standin::SessionOptions options;
    options.requestedColumns = 64;
    options.requestedRows = 48;
    options.layer = standin::LayerMode::Record;
    // Fills received by reference. A failed ASSERT in here returns from the lambda alone, so the
    // test carries on and the comparisons after Open fail on the empty vectors.
    options.onReadContinued = [&](standin::HostSession& session) {
        const DescriptorService& ds = standin::DescriptorServiceTable();
        const ListService& ls = standin::ListServiceTable();
        DescriptorRef top = 0;
        ds.fromHandle(session.layer().sceneDescriptor, &top);
        ASSERT_NE(top, 0u);
        // Both lists go through one loop: meshes first, then materials, each list key paired with
        // the class code of its items.
        for (const auto& [listKey, classCode] : {std::pair{"mshl"_fcc, "msho"_fcc}, std::pair{"mtll"_fcc, "mtlo"_fcc}}) {
            ListRef list = 0;
            ds.getList(top, listKey, &list);
            int32_t count = 0;
            ls.itemCount(list, &count);
            for (int32_t i = 0; i < count; ++i) {
                // objectAt is given a writable address, so each item starts from a fresh copy of
                // the class code.
                FourCC found = classCode;
                DescriptorRef object = 0;
                ls.objectAt(list, i, &found, &object);
                if (listKey == "mshl"_fcc) {
                    int32_t size = 0;
                    ds.getDataSize(object, "verl"_fcc, &size);
                    // The size is in bytes: a mesh of 4 positions has 96, which makes 12 doubles.
                    // Appending mesh after mesh builds one run that can be compared with the
                    // text's file order.
                    std::vector<double> values(static_cast<std::size_t>(size) / sizeof(double));
                    if (size > 0) ds.getData(object, "verl"_fcc, values.data());
                    received.positions.insert(received.positions.end(), values.begin(), values.end());
                } else {
                    // Starts out empty, so that a name that is never written is recorded as "" and
                    // shows up as a mismatch.
                    char name[80] = "";
                    ds.getText(object, "Nm  "_fcc, name, sizeof name);
                    received.materials.push_back(name);
                }
                // Each object is released before its list, and each list before the top
                // descriptor.
                ds.disposeDescriptor(object);
            }
            ls.disposeList(list);
        }
        ds.disposeDescriptor(top);
    };
    standin::HostSession session(options);
    std::string reason;
    ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
    ASSERT_TRUE(session.OpenDocument(std::filesystem::path(folder + "/still_life.obj").wstring(), &reason)) << reason;
    EXPECT_EQ(session.Open().status, 0);
    EXPECT_EQ(received.positions, expected.positions);
    std::vector<std::string> materials = expected.materials;
    // The scene's list opens with a default material that the library text does not define, so one
    // more name is expected than there are newmtl lines.
    materials.insert(materials.begin(), "__GX_K7_3D_Default");
    EXPECT_EQ(received.materials, materials);
    EXPECT_TRUE(session.observed().faults.empty());
}

}  // namespace
