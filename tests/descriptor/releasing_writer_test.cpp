// The writer that takes the scene: the scene is gone before the tree is
// flattened into the handle (the two are the largest copies of a model),
// the handle reads back into the same scene, and every way out, refused
// arguments and memory running out at each allocation, releases the scene.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "descriptor/descriptor_writer.h"
#include "platform/host/stores/handles.h"
#include "scene/alloc_block.h"
#include "scene/scene.h"
#include "scene/scene_lists.h"
#include "tests/common/failing_alloc.h"
#include "tests/descriptor/descriptor_fixture.h"
#include "tests/scene/heap_in_use.h"

namespace {

const DescriptorService* flattening = nullptr;
std::size_t heapAtFlattening = 0;

ServiceStatus HOSTCALL WatchedToHandle(DescriptorRef descriptor, HostHandle* handle) {
    heapAtFlattening = HeapInUse();
    return flattening->toHandle(descriptor, handle);
}

class ReleasingWriter : public DescriptorTest {
protected:
    // A scene whose blocks the heap holds, beyond what it held before.
    Scene* HeldScene() {
        Scene* scene = RichScene();
        EXPECT_GT(HeapInUse(), heapBefore);
        return scene;
    }

    // Writes the scene with the writer that takes it, which must leave the
    // heap as it found it by the time the tree is flattened; the handle is
    // disposed of when the test ends.
    HostHandle WriteAndRelease(Scene* scene) {
        DescriptorService watched = ds;
        flattening = &ds;
        watched.toHandle = WatchedToHandle;
        heapAtFlattening = 0;
        HostHandle handle = nullptr;
        EXPECT_EQ(WriteSceneDescriptorAndRelease(&watched, &ls, &scene, &handle), 1);
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(heapAtFlattening, heapBefore);
        return Keep(handle);
    }

    const std::size_t heapBefore = HeapInUse();
};

TEST_F(ReleasingWriter, ReleasesTheSceneBeforeTheTreeIsFlattened) {
    const HostHandle handle = WriteAndRelease(HeldScene());
    ASSERT_NE(handle, nullptr);
    const OwnedScene expected(RichScene());
    ExpectSameScene(*expected, *Read(handle));
}

// A mesh large enough to be cut into parts on workers, whose index arrays
// those workers release while the host copies the face blocks: the handle
// is the one the writer that keeps the scene makes of it, byte for byte,
// the faces' address words included, and the scene is gone before the
// tree is flattened.
TEST_F(ReleasingWriter, LargeMeshGivesTheSameHandle) {
    constexpr int32_t kLargeFaces = (3 << 16) + 5;  // three parts and a few faces
    Scene* scene = HeldScene();
    // Arrays of every kind, and faces of 0 to 5 corners and one below 0,
    // each index array a block of its own as the reader makes them, some
    // faces without texture coordinates.
    Mesh* large = RichMesh(5, {});
    ReleaseBlock(large->faces);
    large->faceCount = kLargeFaces;
    large->faces = static_cast<Face*>(AllocZeroed(kLargeFaces * sizeof(Face)));
    for (int32_t i = 0; i < kLargeFaces; ++i) {
        Face& face = large->faces[i];
        face = Face{i % 7 - 1, nullptr, 87, 1, i % 3, nullptr, nullptr, nullptr, static_cast<uint32_t>(i)};
        int32_t** lists[] = {&face.vertexIndices, &face.normalIndices, &face.uvIndices, &face.extraIndices};
        for (int k = 0; k < 4 && face.cornerCount > 0; ++k) {
            if (k == 2 && i % 11 == 0) continue;
            *lists[k] = static_cast<int32_t*>(AllocBlock(face.cornerCount * sizeof(int32_t)));
            for (int32_t c = 0; c < face.cornerCount; ++c) (*lists[k])[c] = i * 4 + k + c;
        }
    }
    AppendToList(&scene->meshes, large);

    HostHandle kept = nullptr;
    ASSERT_EQ(WriteSceneDescriptor(&ds, &ls, scene, &kept), 1);
    Keep(kept);
    const HostHandle handle = WriteAndRelease(scene);
    ASSERT_NE(handle, nullptr);
    const int32_t size = standin::HandleSize(handle);
    ASSERT_EQ(size, standin::HandleSize(kept));
    EXPECT_EQ(std::memcmp(*handle, *kept, static_cast<std::size_t>(size)), 0);
}

TEST_F(ReleasingWriter, ReleasesTheSceneWhenAnArgumentIsMissing) {
    const struct {
        const char* missing;
        bool descriptors, lists, where;
    } cases[] = {
        {"descriptor service", false, true, true},
        {"list service", true, false, true},
        {"handle place", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        Scene* scene = HeldScene();
        HostHandle handle = nullptr;
        EXPECT_EQ(WriteSceneDescriptorAndRelease(c.descriptors ? &ds : nullptr, c.lists ? &ls : nullptr, &scene,
                                                 c.where ? &handle : nullptr),
                  0);
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(HeapInUse(), heapBefore);
    }
    EXPECT_EQ(WriteSceneDescriptorAndRelease(&ds, &ls, nullptr, nullptr), 0);
}

TEST_F(ReleasingWriter, ReleasesTheSceneWhenMemoryRunsOutAtAnyAllocation) {
    const int64_t handlesBefore = standin::LiveHandleCount();
    std::size_t allowed = 0;
    for (;; ++allowed) {
        failing_alloc::Reset();
        Scene* scene = HeldScene();
        failing_alloc::FailAfter(allowed);
        HostHandle handle = nullptr;
        const int16_t answer = WriteSceneDescriptorAndRelease(&ds, &ls, &scene, &handle);
        failing_alloc::Reset();
        SCOPED_TRACE(allowed);
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(HeapInUse(), heapBefore);
        EXPECT_EQ(standin::LiveReferenceCount(), 0);
        if (answer == 1) {
            standin::DisposeHandle(handle);
            break;
        }
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(standin::LiveHandleCount(), handlesBefore);
    }
    EXPECT_GT(allowed, 0u);
}

}  // namespace
