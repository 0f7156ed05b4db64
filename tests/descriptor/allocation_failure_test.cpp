// Memory running out, ours or the host's, at every point of a write or a
// read: the answer is 0, nothing is stored, and nothing is left behind
// (AddressSanitizer reports our leaks, the services count theirs).
#include <gtest/gtest.h>

#include "descriptor/descriptor_reader.h"
#include "descriptor/descriptor_writer.h"
#include "platform/host/stores/handles.h"
#include "scene/scene_lists.h"
#include "tests/common/failing_alloc.h"
#include "tests/descriptor/descriptor_fixture.h"

namespace {

class AllocationFailure : public DescriptorTest {
protected:
    void ExpectNothingLeft() {
        EXPECT_EQ(standin::LiveReferenceCount(), 0);
        EXPECT_EQ(standin::LiveHandleCount(), handlesBefore);
    }

    // A handle whose read needs every kind of block: arrays read in place
    // and through a buffer, faces with their corners, line arrays padded,
    // tracks with keys.
    HostHandle DemandingHandle(const Scene* scene) {
        const DescriptorRef top = TreeOf(Write(scene));
        ListRef meshes = 0;
        ds.getList(top, "mshl"_fcc, &meshes);
        FourCC classCode = "msho"_fcc;
        DescriptorRef mesh = 0;
        ls.objectAt(meshes, 0, &classCode, &mesh);
        const unsigned char ragged[30] = {};
        ds.setData(mesh, "nrml"_fcc, sizeof ragged, ragged);
        ds.setData(mesh, "lnmt"_fcc, 12, ragged);
        ds.disposeDescriptor(mesh);
        ls.disposeList(meshes);
        return HandleOf(top);
    }

    int64_t handlesBefore = standin::LiveHandleCount();
};

TEST_F(AllocationFailure, WriterAnswersZeroAndKeepsNothing) {
    const OwnedScene scene(RichScene());
    const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
        HostHandle handle = nullptr;
        const int16_t answer = WriteSceneDescriptor(&ds, &ls, scene.get(), &handle);
        if (failing) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(handle, nullptr);
        } else {
            EXPECT_EQ(answer, 1);
            standin::DisposeHandle(reinterpret_cast<HostHandle>(handle));
        }
        ExpectNothingLeft();
    });
    EXPECT_GT(sites, 0u);
}

TEST_F(AllocationFailure, ReaderAnswersZeroAndReleasesEverything) {
    const OwnedScene scene(RichScene());
    // A face of more corners than the reader sets aside without a block.
    AppendToList(&scene->meshes, RichMesh(22, {3, 12}));
    const HostHandle handle = DemandingHandle(scene.get());
    const int64_t referencesBefore = standin::LiveReferenceCount();
    Scene* const untouched = scene.get();
    const std::size_t sites = failing_alloc::ForEachFailurePoint([&](bool failing) {
        Scene* read = untouched;
        const int16_t answer = ReadSceneDescriptor(&ds, &ls, handle, &read);
        if (failing) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(read, untouched);
        } else {
            EXPECT_EQ(answer, 1);
            FreeScene(read);
        }
        EXPECT_EQ(standin::LiveReferenceCount(), referencesBefore);
    });
    EXPECT_GT(sites, 0u);
}

// The host running out at any creating or storing call: the writer makes no
// handle and leaves no reference, the reader answers 0 when it gets no tree.
TEST_F(AllocationFailure, ServicesRunningOut) {
    const OwnedScene scene(RichScene());
    standin::ResetDescriptorServices();
    HostHandle handle = nullptr;
    ASSERT_EQ(WriteSceneDescriptor(&ds, &ls, scene.get(), &handle), 1);
    const int64_t calls = standin::DescriptorStorageCalls();
    standin::DisposeHandle(reinterpret_cast<HostHandle>(handle));
    for (int64_t allowed = 0; allowed < calls; ++allowed) {
        standin::FailDescriptorStorageAfter(allowed);
        handle = nullptr;
        EXPECT_EQ(WriteSceneDescriptor(&ds, &ls, scene.get(), &handle), 0) << "after " << allowed;
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(standin::DescriptorFaultCount(), 0) << "a reference of 0 went back to the host after " << allowed;
        ExpectNothingLeft();
    }
    standin::FailDescriptorStorageAfter(-1);

    const HostHandle written = Write(scene.get());
    standin::FailDescriptorStorageAfter(0);
    Scene* read = scene.get();
    EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, written, &read), 0);
    EXPECT_EQ(read, scene.get());

    // A list or object the host cannot hand back at any point of the read
    // is no absent one: the read fails rather than deliver a scene without it.
    standin::FailDescriptorStorageAfter(-1);
    const int64_t referencesBefore = standin::LiveReferenceCount();
    ASSERT_EQ(ReadSceneDescriptor(&ds, &ls, written, &read), 1);
    FreeScene(read);
    const int64_t readCalls = standin::DescriptorStorageCalls();
    for (int64_t allowed = 0; allowed < readCalls; ++allowed) {
        standin::FailDescriptorStorageAfter(allowed, 1);
        read = scene.get();
        EXPECT_EQ(ReadSceneDescriptor(&ds, &ls, written, &read), 0) << "after " << allowed;
        EXPECT_EQ(read, scene.get());
        EXPECT_EQ(standin::LiveReferenceCount(), referencesBefore);
    }
    standin::FailDescriptorStorageAfter(-1);
}

TEST_F(AllocationFailure, MissingSceneOrPlaceMakesNoCall) {
    const OwnedScene scene(NewScene());
    HostHandle handle = nullptr;
    EXPECT_EQ(WriteSceneDescriptor(&ds, &ls, nullptr, &handle), 0);
    EXPECT_EQ(WriteSceneDescriptor(&ds, &ls, scene.get(), nullptr), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(standin::DescriptorStorageCalls(), 0);
}

}  // namespace
