// The host's side of a renderer lifetime for the bridge's tests: the service
// lookup that hands out the descriptor services (and records each acquire
// and release), the document's file record, a scene descriptor written from
// a small scene, and a context filled as the row loop fills it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/renderer_context.h"
#include "scene/scene.h"

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A context for a 640 x 480 document at documentPath, holding a
    // descriptor of a scene with one mesh.
    void PrepareContext();
    // A context for a document of that size holding that descriptor, which
    // the fixture disposes of at the end.
    void PrepareContext(HostHandle descriptor, int32_t width, int32_t height);
    // The band of rows [top, bottom) of the document, into `pixels`.
    void PlaceBand(int32_t top, int32_t bottom);
    int16_t Command(int16_t command) { return RenderCommand(command, &context); }
    // Commands 100, 101 for rows 0 to 300 and 300 to 480 with a render
    // parameter of 0.25, and 102, each asserted to answer 0; `started`
    // runs after command 100.
    void RunTwoBandLifetime(const std::function<void()>& started = {});
    // What a recording runtime logs for that lifetime, the scene's address
    // taking `addressSize` bytes.
    std::string ExpectedTwoBandLifetime(std::size_t addressSize) const;

    // "acquire NAME VERSION" and "release NAME VERSION", with the services'
    // names shortened to "descriptor" and "list".
    static std::vector<std::string>& ServiceEvents();
    static int HeldServiceCount();

    std::u16string documentPath = u"C:\\Models\\cube.obj";
    const char16_t* fileRecord[1] = {nullptr};
    RendererContext context{};
    std::vector<uint8_t> pixels;
    int32_t sceneVertices = 0;
    int32_t sceneMeshes = 0;

private:
    int64_t handlesBefore_ = 0;
};

// Bytes equal to `value` from `begin` up to `end`.
bool AllBytesAre(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end, uint8_t value);
