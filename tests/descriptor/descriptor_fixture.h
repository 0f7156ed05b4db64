// The comparison of scenes, the host's view of a tree, and a fixture that
// runs every test against the host's descriptor services and proves
// afterwards that no reference, handle or fault was left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "protocol/descriptor_services.h"
#include "scene/scene.h"
#include "tests/common/test_scenes.h"

// Compares every field and array byte for byte; the addresses of arrays and
// list links are not compared.
void ExpectSameScene(const Scene& expected, const Scene& actual);

// What the host's view of a descriptor shows: its keys with their types.
struct KeySpec {
    FourCC key;
    standin::DescriptorValueType type;
    bool operator==(const KeySpec&) const = default;
};
std::vector<KeySpec> KeysOfTree(DescriptorRef descriptor);
void PrintTo(const KeySpec& key, std::ostream* out);

// Prints four-character codes as text in failure messages.
std::string CodeText(FourCC code);

class DescriptorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the scene; the test fails unless a handle came back. The handle
    // is disposed of when the test ends.
    HostHandle Write(const Scene* scene);
    // Reads the handle back; the test fails unless a scene came back. The
    // scene is released when the test ends.
    Scene* Read(HostHandle handle);
    // The tree of a handle, disposed of when the test ends.
    DescriptorRef TreeOf(HostHandle handle);
    // The list under `key`, and the object at `index` of `classCode`;
    // disposed of when the test ends.
    ListRef ListAt(DescriptorRef descriptor, FourCC key);
    DescriptorRef ObjectAt(ListRef list, int32_t index, FourCC classCode);
    // A handle of a tree built in the test; disposed of when the test ends.
    HostHandle HandleOf(DescriptorRef top);
    // A handle made elsewhere in the test, disposed of when the test ends.
    HostHandle Keep(HostHandle handle);

    const DescriptorService& ds = standin::DescriptorServiceTable();
    const ListService& ls = standin::ListServiceTable();
    // Tests that make the services fail expect faults from the references
    // that the failed calls left 0.
    bool faultsExpected = false;

private:
    std::vector<HostHandle> handles_;
    std::vector<Scene*> scenes_;
    std::vector<DescriptorRef> descriptors_;
    std::vector<ListRef> lists_;
    int64_t handlesAtStart_ = 0;
};
