// The JSON view of a received descriptor and the one-line scene summary.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_report.h"
#include "tests/platform/host/descriptors/services_fixture.h"

namespace standin {
namespace {

using testing_support::ServicesTest;

// Builds one scene through the descriptor and list services and checks two renderings of it: the
// JSON text and the summary line. BuildScene puts the tree together from Mesh and Material, and a
// test disposes of the top reference it gets back, since the fixture's teardown expects no live
// reference. The expected strings and counts in the tests follow from the literals in these
// builders, so a change to one side has to be carried to the other.
class ReportTest : public ServicesTest {
protected:
    // A scene of two meshes (a quadrilateral and a triangle, and one with
    // no arrays) and two materials whose maps name two files, one twice.
    DescriptorRef BuildScene() {
        const DescriptorRef top = NewDescriptor();
        // The JSON test compares the start of the text with keys in exactly this order, so moving
        // one of these stores breaks it.
        ds.setInt32(top, "VrsM"_fcc, 1);
        ds.setDouble(top, "Gfps"_fcc, 30.0);
        ds.setText(top, "GRNm"_fcc, "caf\xE9");  // not UTF-8
        const ListRef meshes = NewList();
        // appendObject takes over the reference that Mesh returns, so it is not disposed of here.
        ls.appendObject(meshes, "msho"_fcc, Mesh());
        const DescriptorRef bare = NewDescriptor();
        // The value 2 tells a report that prints the stored byte from one that prints only true or
        // false.
        ds.setFlag(bare, "hsmt"_fcc, 2);
        ls.appendObject(meshes, "msho"_fcc, bare);
        ds.setList(top, "mshl"_fcc, meshes);
        const ListRef materials = NewList();
        // The empty name has to stay out of the summary, and wood.png comes back in the next
        // material to show that a repeated name is listed once.
        ls.appendObject(materials, "mtlo"_fcc, Material({"wood.png", "", "bump.png"}));
        ls.appendObject(materials, "mtlo"_fcc, Material({"wood.png"}));
        ds.setList(top, "mtll"_fcc, materials);
        ds.setInt32(top, "\x01\x02\x03\x04"_fcc, 0);
        return top;
    }

    DescriptorRef Mesh() {
        const DescriptorRef mesh = NewDescriptor();
        ds.setText(mesh, "Nm  "_fcc, "m");
        const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        // Twelve doubles make 96 bytes, or four positions of three doubles; the tests expect both
        // the 96 and the 4.
        ds.setData(mesh, "verl"_fcc, sizeof vertices, vertices);
        // Two face records: 4 and 3 corners, kind 87, mode 1, materials 0 and 1.
        uint8_t faces[72] = {};
        // A record is nine 32-bit words, 36 bytes, so two fill the 72. The decoding test finds the
        // corner count in word 0, the kind in word 2, the material in word 4 and the reserved
        // value 9 in word 8.
        const int32_t words[2][9] = {{4, 0, 87, 1, 0, 0, 0, 0, 9}, {3, 0, 87, 1, 1, 0, 0, 0, 0}};
        std::memcpy(faces, words, sizeof faces);
        ds.setData(mesh, "facl"_fcc, sizeof faces, faces);
        int32_t corners[7 * 4] = {};
        // A corner takes four words and only the first is set: 0, 1, 2, 3 for the first face, then
        // 0, 1, 2 for the second.
        for (int i = 0; i < 7; ++i) corners[4 * i] = i % 4;
        ds.setData(mesh, "faci"_fcc, sizeof corners, corners);
        // Five bytes hold one little-endian 32-bit 1 and one byte more, which gives the decoder an
        // incomplete element.
        const uint8_t odd[5] = {1, 0, 0, 0, 7};
        ds.setData(mesh, "lnmt"_fcc, sizeof odd, odd);
        const ListRef matrix = NewList();
        ls.appendDouble(matrix, 1.0);
        ls.appendDouble(matrix, 0.5);
        ds.setList(mesh, "Mtrx"_fcc, matrix);
        return mesh;
    }

    DescriptorRef Material(std::initializer_list<const char*> names) {
        const DescriptorRef material = NewDescriptor();
        const ListRef maps = NewList();
        int slot = 0;
        for (const char* name : names) {
            const DescriptorRef map = NewDescriptor();
            // The number goes up for an empty name too, so in the first material bump.png gets 2,
            // not 1.
            ds.setInt32(map, "Type"_fcc, slot++);
            ds.setText(map, "Nm  "_fcc, name);
            ls.appendObject(maps, "mapo"_fcc, map);
        }
        ds.setList(material, "mapl"_fcc, maps);
        return material;
    }
};

TEST_F(ReportTest, TheJsonShowsKeysInOrderCodesAsTextAndBlocksAsSizeAndHash) {
    const DescriptorRef top = BuildScene();
    const std::string json = DescriptorJson(top, false);
    // The text that is not UTF-8 shows a replacement character.
    const std::string expectedStart = R"({
  "VrsM": 1,
  "Gfps": 30.0,
  "GRNm": "caf)" "\xEF\xBF\xBD" R"(",
  "mshl": [
    {
      "class": "msho",
      "Nm  ": "m",
      "verl": {
        "size": 96,
        "hash": ")";
    // The comparison stops right where the hash begins, so the test does not depend on the hash
    // value.
    EXPECT_EQ(json.substr(0, expectedStart.size()), expectedStart) << json;
    EXPECT_NE(json.find(R"("hsmt": {
        "flag": 2
      })"), std::string::npos) << "a flag byte other than 0 or 1 keeps its value\n" << json;
    EXPECT_NE(json.find(R"("Mtrx": [
        1.0,
        0.5
      ])"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("0x01020304": 0)"), std::string::npos) << "an unprintable code is shown in hex\n" << json;
    EXPECT_EQ(json.find("values"), std::string::npos) << "blocks are decoded only on request";
    ds.disposeDescriptor(top);
}

TEST_F(ReportTest, DecodedBlocksShowTheirElements) {
    const DescriptorRef top = BuildScene();
    // Parsing throws on malformed JSON, so this also checks the syntax. ordered_json keeps members
    // as written, where plain json would sort them by name and hide a wrong field order below.
    const auto json = nlohmann::ordered_json::parse(DescriptorJson(top, true));
    ds.disposeDescriptor(top);
    const auto& mesh = json["mshl"][0];
    EXPECT_EQ(mesh["verl"]["values"].size(), 4u);
    // Position 2 is made of doubles 6 to 8 of the block: 1, 1, 0.
    EXPECT_EQ(mesh["verl"]["values"][2], nlohmann::ordered_json({1.0, 1.0, 0.0}));
    const auto& faces = mesh["facl"]["values"];
    ASSERT_EQ(faces.size(), 2u);
    std::vector<std::string> fields;
    for (const auto& [name, value] : faces[0].items()) fields.push_back(name);
    EXPECT_EQ(fields, (std::vector<std::string>{"cornerCount", "faceKind", "faceMode", "materialIndex", "reserved"}))
        << "the sender's address words are left out";
    EXPECT_EQ(faces[0]["cornerCount"], 4);
    EXPECT_EQ(faces[0]["faceKind"], 87);
    EXPECT_EQ(faces[0]["reserved"], 9);
    EXPECT_EQ(faces[1]["materialIndex"], 1);
    const auto& corners = mesh["faci"]["values"];
    ASSERT_EQ(corners.size(), 7u);
    EXPECT_EQ(corners[3], nlohmann::ordered_json({3, 0, 0, 0}));
    EXPECT_EQ(mesh["lnmt"]["values"], nlohmann::ordered_json({1}));
    EXPECT_EQ(mesh["lnmt"]["trailingBytes"], 1) << "a block that is not whole elements says what is left over";
    EXPECT_FALSE(json["mshl"][1].contains("values"));
}

TEST_F(ReportTest, TheSummaryCountsTheMeshesArraysAndMaterialsAndNamesEachMapOnce) {
    const DescriptorRef top = BuildScene();
    const DescriptorSummary summary = SummariseDescriptor(top);
    // The callback decides which files count as found. The 7 corners are the 4 and 3 of the two
    // faces, and the mesh without arrays raises only the mesh count.
    EXPECT_EQ(SummaryLine(summary, [](const std::string& name) { return name == "wood.png"; }),
              "2 meshes, 4 positions, 2 faces, 7 corners, 2 materials; maps: wood.png (found), bump.png (missing)");
    ds.disposeDescriptor(top);

    const DescriptorRef empty = NewDescriptor();
    // The callback would find any file, so "none" can come only from there being no map names.
    EXPECT_EQ(SummaryLine(SummariseDescriptor(empty), [](const std::string&) { return true; }),
              "0 meshes, 0 positions, 0 faces, 0 corners, 0 materials; maps: none");
    ds.disposeDescriptor(empty);
    // Looking for lists that an empty descriptor lacks must not be counted as a misuse.
    EXPECT_EQ(DescriptorFaultCount(), 0);
}

}  // namespace
}  // namespace standin
