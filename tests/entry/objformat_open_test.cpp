// The plug-in module as shipped, opened by the stand-in host: on the bundled
// sample and on every OBJ file of the shared corpus, what the 3D layer
// receives is what the reader reads from the file, and as many positions,
// faces and corners as the file's text holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/descriptor_report.h"
#include "platform/host/process/module_path.h"
#include "platform/host/session/host_session.h"
#include "platform/host/stores/handles.h"
#include "reader/obj_reader.h"
#include "scene/scene.h"
#include "tests/common/corpus.h"
#include "tests/common/statement_count.h"

namespace {

using standin::DescriptorSummary;
using standin::LayerMode;

// The same counts, taken from the scene the reader makes in this process.
DescriptorSummary SummariseScene(const Scene& scene) {
    DescriptorSummary summary;
    for (const Mesh* mesh = scene.meshes; mesh != nullptr; mesh = mesh->next) {
        ++summary.meshes;
        summary.positions += mesh->vertexCount;
        summary.faces += mesh->faceCount;
        for (int32_t i = 0; i < mesh->faceCount; ++i) summary.corners += mesh->faces[i].cornerCount;
    }
    std::set<std::string> seen;
    for (const Material* material = scene.materials; material != nullptr; material = material->next) {
        ++summary.materials;
        for (const TextureMap& map : material->maps) {
            if (map.fileName[0] != '\0' && seen.insert(map.fileName).second) summary.maps.push_back(map.fileName);
        }
    }
    return summary;
}

struct Opened {
    int16_t status = 0;
    int16_t selector = 0;
    DescriptorSummary received;
    std::string shown;  // the tree as objhost --descriptor prints it
    std::vector<std::string> faults;
};

Opened OpenThroughThePlugin(const std::filesystem::path& file, LayerMode layer) {
    standin::SessionOptions options;
    options.requestedColumns = 64;
    options.requestedRows = 48;
    options.layer = layer;
    Opened opened;
    options.onReadContinued = [&](standin::HostSession& session) {
        DescriptorRef tree = 0;
        const DescriptorService& service = standin::DescriptorServiceTable();
        service.fromHandle(reinterpret_cast<HostHandle>(session.layer().sceneDescriptor), &tree);
        opened.received = standin::SummariseDescriptor(tree);
        opened.shown = standin::DescriptorJson(tree, false);
        service.disposeDescriptor(tree);
    };
    standin::HostSession session(options);
    std::string reason;
    if (!session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason) ||
        !session.OpenDocument(file.wstring(), &reason)) {
        ADD_FAILURE() << reason;
        return opened;
    }
    const standin::OpenOutcome outcome = session.Open();
    opened.status = outcome.status;
    opened.selector = outcome.selector;
    opened.faults = session.observed().faults;
    return opened;
}

void ExpectReceivedAsRead(const std::filesystem::path& file) {
    SCOPED_TRACE(file.string());
    Scene* scene = LoadOBJScene(file.u16string().c_str());
    ASSERT_NE(scene, nullptr);
    const DescriptorSummary read = SummariseScene(*scene);
    FreeScene(scene);

    const int64_t handlesBefore = standin::LiveHandleCount();
    const Opened opened = OpenThroughThePlugin(file, LayerMode::Record);
    EXPECT_EQ(opened.status, 0) << "selector " << opened.selector;
    EXPECT_EQ(opened.received.meshes, read.meshes);
    EXPECT_EQ(opened.received.positions, read.positions);
    EXPECT_EQ(opened.received.faces, read.faces);
    EXPECT_EQ(opened.received.corners, read.corners);
    EXPECT_EQ(opened.received.materials, read.materials);
    EXPECT_EQ(opened.received.maps, read.maps);
    const ObjStatements text = CountObjStatements(file);
    EXPECT_EQ(opened.received.positions, text.positions) << "positions the text holds";
    EXPECT_EQ(opened.received.faces, text.faces) << "faces the text holds";
    EXPECT_EQ(opened.received.corners, text.corners) << "corners the text holds";
    // What a user is shown is JSON that a JSON library reads back, keys in
    // the order they were written.
    const auto shown = nlohmann::ordered_json::parse(opened.shown, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << opened.shown.substr(0, 200);
    EXPECT_EQ(shown.begin().key(), "VrsM");
    EXPECT_EQ(shown["mshl"].size(), static_cast<std::size_t>(read.meshes));
    EXPECT_EQ(shown["mtll"].size(), static_cast<std::size_t>(read.materials));
    EXPECT_TRUE(opened.faults.empty()) << opened.faults.front();
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore);
}

TEST(ObjformatOpen, TheSampleReachesTheLayerWhole) {
    const std::filesystem::path sample = OBJFMT_EXAMPLES_DIR "/still_life.obj";
    ExpectReceivedAsRead(sample);
    const Opened opened = OpenThroughThePlugin(sample, LayerMode::Record);
    EXPECT_EQ(opened.received.positions, 347);
    EXPECT_EQ(opened.received.faces, 298);
    EXPECT_EQ(opened.received.maps, std::vector<std::string>{"crate.png"});
}

// What the sample hands the 3D layer, as objhost --layer --descriptor -
// prints it, against the checked-in text, so that any change to the
// descriptor shows as a diff. The face records' hash is left out: they carry
// the sender's addresses of the corner lists.
TEST(ObjformatOpen, TheSamplesDescriptorIsTheCheckedInOne) {
    const Opened opened = OpenThroughThePlugin(OBJFMT_EXAMPLES_DIR "/still_life.obj", LayerMode::Record);
    auto shown = nlohmann::ordered_json::parse(opened.shown, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << opened.shown.substr(0, 200);
    for (auto& mesh : shown["mshl"]) {
        if (mesh.contains("facl")) mesh["facl"].erase("hash");
    }
    std::ifstream file(OBJFMT_EXPECTED_DIR "/still_life_descriptor.json");
    ASSERT_TRUE(file.is_open());
    const auto expected = nlohmann::ordered_json::parse(file, nullptr, false);
    ASSERT_TRUE(expected.is_object()) << "still_life_descriptor.json is not a JSON object";
    EXPECT_EQ(shown.dump(2), expected.dump(2));
}

TEST(ObjformatOpen, EveryCorpusFileReachesTheLayerAsTheReaderReadsIt) {
    SKIP_WITHOUT_CORPUS();
    const std::vector<std::filesystem::path> files = corpus::Files({".obj"});
    for (const std::filesystem::path& path : files) ExpectReceivedAsRead(path);
    EXPECT_GT(files.size(), 0u) << "no OBJ files under " << corpus::Folder();
}

// The text as UTF-16 in the given byte order, with its byte-order mark; the
// text is ASCII but for the Latin-1 letters of its names.
std::string Utf16Saved(const std::string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        const char unit[2] = {static_cast<char>(c), '\0'};
        bytes += bigEndian ? std::string{unit[1], unit[0]} : std::string{unit[0], unit[1]};
    }
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A model and its library saved as UTF-16, as editors on Windows save text,
// reach the layer as their twins in UTF-8 do: the same tree, names past
// ASCII as UTF-8, the map named in the library included.
TEST(ObjformatOpen, UTF16ModelsAndLibrariesReachTheLayerAsTheirText) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "objformat_open_utf16";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "utf8");
    std::filesystem::create_directories(folder / "utf16");
    const std::string obj = "mtllib lib.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nusemtl caf\xE9\r\nf 1 2 3\r\n";
    const std::string mtl = "newmtl caf\xE9\r\nKd 1 0.5 0\r\nmap_Kd gr\xFC\xDF.png\r\n";
    const auto utf8 = [](const std::string& latin1) {
        std::string out;
        for (const char c : latin1) {
            const auto u = static_cast<unsigned char>(c);
            out += u < 0x80 ? std::string(1, c) : std::string{static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
        }
        return out;
    };
    WriteFile(folder / "utf8" / "model.obj", utf8(obj));
    WriteFile(folder / "utf8" / "lib.mtl", utf8(mtl));
    WriteFile(folder / "utf16" / "model.obj", Utf16Saved(obj, true));
    WriteFile(folder / "utf16" / "lib.mtl", Utf16Saved(mtl, false));
    const Opened twin = OpenThroughThePlugin(folder / "utf8" / "model.obj", LayerMode::Record);
    const Opened opened = OpenThroughThePlugin(folder / "utf16" / "model.obj", LayerMode::Record);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(twin.status, 0);
    EXPECT_EQ(opened.status, 0) << "selector " << opened.selector;
    EXPECT_EQ(opened.received.positions, 3);
    EXPECT_EQ(opened.received.faces, 1);
    EXPECT_EQ(opened.received.maps, std::vector<std::string>{"gr\xC3\xBC\xC3\x9F.png"});
    auto shown = nlohmann::ordered_json::parse(opened.shown, nullptr, false);
    auto expected = nlohmann::ordered_json::parse(twin.shown, nullptr, false);
    ASSERT_TRUE(shown.is_object() && expected.is_object());
    // The face records' hash carries the sender's addresses of the corner lists.
    for (auto* tree : {&shown, &expected}) {
        for (auto& mesh : (*tree)["mshl"]) {
            if (mesh.contains("facl")) mesh["facl"].erase("hash");
        }
    }
    EXPECT_EQ(shown.dump(2), expected.dump(2));
}

// A host that wants rows gets every row of the document from the renderer,
// and nothing is left behind.
TEST(ObjformatOpen, RowsComeFromTheRenderer) {
    const int64_t handlesBefore = standin::LiveHandleCount();
    {
        standin::SessionOptions options;
        options.requestedColumns = 64;
        options.requestedRows = 48;
        standin::HostSession session(options);
        std::string reason;
        ASSERT_TRUE(session.LoadPlugin(standin::BesideExecutable(L"objformat.dll"), &reason)) << reason;
        ASSERT_TRUE(session.OpenDocument(OBJFMT_EXAMPLES_DIR L"/still_life.obj", &reason)) << reason;
        const standin::OpenOutcome outcome = session.Open();
        EXPECT_EQ(outcome.status, 0) << "selector " << outcome.selector;
        const std::vector<standin::CommitRecord>& commits = session.observed().commits;
        ASSERT_EQ(commits.size(), 48u);
        for (std::size_t row = 0; row < commits.size(); ++row) {
            EXPECT_EQ(commits[row].area16[0], int16_t(row));
            EXPECT_EQ(commits[row].area16[2], int16_t(row + 1));
        }
        EXPECT_TRUE(session.observed().faults.empty()) << session.observed().faults.front();
    }
    EXPECT_EQ(standin::LiveHandleCount(), handlesBefore);
}

}  // namespace
