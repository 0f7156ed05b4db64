// The host's descriptor trees: descriptors with keys in insertion order and
// typed values, lists of doubles and of objects with class codes.
//
// Nodes are shared: a container holds its children, and every live
// reference holds the node it names, so a node outlives its container while
// a reference to it remains. Each node has at most one container, which
// keeps the trees free of cycles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/descriptors/descriptor_host.h"
#include "protocol/descriptor_services.h"

namespace standin::tree {

struct Descriptor;
struct List;
using DescriptorPtr = std::shared_ptr<Descriptor>;
using ListPtr = std::shared_ptr<List>;

struct Flag {
    uint8_t value;
};
using Bytes = std::vector<uint8_t>;

// The alternatives are in the order of ValueType.
using Value = std::variant<int32_t, double, std::string, Flag, ListPtr, Bytes>;
using ValueType = DescriptorValueType;

inline ValueType TypeOf(const Value& value) { return static_cast<ValueType>(value.index()); }

struct Node {
    Node* container = nullptr;
    // A store into this node failed: a handle made of its tree would lack
    // what the caller meant to put there.
    bool incomplete = false;
};

struct Entry {
    FourCC key;
    Value value;
};

struct Descriptor : Node {
    std::vector<Entry> entries;

    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    // The value under `key`, or null.
    const Value* Find(FourCC key) const;
    // Replaces an existing key's value in place, else appends the key. A
    // list value must be free (see Adoptable); it is contained from then on.
    void Set(FourCC key, Value value);
};

// An item holds an object exactly when `object` is set; otherwise it is the
// double `number`.
struct Item {
    double number = 0.0;
    FourCC classCode = 0;
    DescriptorPtr object;
};

struct List : Node {
    std::vector<Item> items;

    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List();

    void AppendObject(FourCC classCode, DescriptorPtr object);
};

// Whether `node` may be put into `container`: it has no container yet and
// `container` is neither the node itself nor inside its tree.
bool Adoptable(const Node& node, const Node& container);

}  // namespace standin::tree
