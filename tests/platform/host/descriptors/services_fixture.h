// What the descriptor-service suites share: the tables, a fresh service
// state per test, and a check that the test left no reference or handle.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/stores/handles.h"

namespace standin::testing_support {

// Gives a test the two service tables and resets the services before and after it, so that fault
// counts start from zero. Teardown requires that no reference is live and that the handle count is
// back at the number SetUp noted, so a test has to dispose of what it was handed and did not give
// away.
class ServicesTest : public ::testing::Test {
protected:
    const DescriptorService& ds = DescriptorServiceTable();
    const ListService& ls = ListServiceTable();

    void SetUp() override {
        ResetDescriptorServices();
        // Comparing with this number, not with 0, keeps handles that were already live from
        // failing the test.
        handlesBefore_ = LiveHandleCount();
    }
    void TearDown() override {
        EXPECT_EQ(LiveReferenceCount(), 0) << "a test left a reference live";
        EXPECT_EQ(LiveHandleCount(), handlesBefore_) << "a test left a handle live";
        ResetDescriptorServices();
    }

    DescriptorRef NewDescriptor() {
        DescriptorRef d = 0;
        ds.newDescriptor(&d);
        EXPECT_NE(d, 0u);
        return d;
    }
    ListRef NewList() {
        ListRef l = 0;
        ls.newList(&l);
        EXPECT_NE(l, 0u);
        return l;
    }

    static HostHandle HandleHolding(const std::vector<uint8_t>& bytes) {
        HostHandle handle = NewHandle(static_cast<int32_t>(bytes.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
        return reinterpret_cast<HostHandle>(handle);
    }
    static std::vector<uint8_t> BytesOf(HostHandle handle) {
        const auto held = reinterpret_cast<HostHandle>(handle);
        const auto* first = static_cast<const uint8_t*>(*held);
        return std::vector<uint8_t>(first, first + HandleSize(held));
    }
    static void Dispose(HostHandle handle) { DisposeHandle(reinterpret_cast<HostHandle>(handle)); }

private:
    int64_t handlesBefore_ = 0;
};

}  // namespace standin::testing_support
