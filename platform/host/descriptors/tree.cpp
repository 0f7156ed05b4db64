/*
 * Keeps the container links of the shared tree nodes in step with what descriptors and lists
 * really hold. Storing a child sets its link, and replacing it or destroying its container clears
 * the link, so a child kept alive by a reference can be adopted again.
 */
#include "platform/host/descriptors/tree.h"

#include <utility>

namespace standin::tree {

namespace {

void Release(Value& value) {
    if (auto* list = std::get_if<ListPtr>(&value)) (*list)->container = nullptr;
}

}  // namespace

Descriptor::~Descriptor() {
    for (Entry& entry : entries) Release(entry.value);
}

const Value* Descriptor::Find(FourCC key) const {
    for (const Entry& entry : entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

void Descriptor::Set(FourCC key, Value value) {
    for (Entry& entry : entries) {
        if (entry.key != key) continue;
        if (auto* list = std::get_if<ListPtr>(&value)) (*list)->container = this;
        Release(entry.value);
        entry.value = std::move(value);
        return;
    }
    entries.push_back({key, std::move(value)});
    // Linked after push_back, so a failed allocation leaves no list pointing at a descriptor that
    // does not hold it.
    if (auto* list = std::get_if<ListPtr>(&entries.back().value)) (*list)->container = this;
}

List::~List() {
    for (Item& item : items) {
        if (item.object) item.object->container = nullptr;
    }
}

void List::AppendObject(FourCC classCode, DescriptorPtr object) {
    Descriptor* adopted = object.get();
    items.push_back({0.0, classCode, std::move(object)});
    adopted->container = this;
}

bool Adoptable(const Node& node, const Node& container) {
    if (node.container != nullptr) return false;
    // If descriptor D holds list L, putting D into L is refused: the walk up from L reaches D.
    for (const Node* n = &container; n != nullptr; n = n->container) {
        if (n == &node) return false;
    }
    return true;
}

}  // namespace standin::tree
