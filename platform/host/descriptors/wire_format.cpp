/*
 * Turns a descriptor tree into the flat bytes of a handle and back. Encoding takes two passes over
 * an unchanged tree: EncodedSize runs Measure to check depth, completeness and size, then Encode
 * runs Writer into a buffer of just that size. Measure and Writer must therefore agree on the
 * bytes of each value. Decode runs Reader, whose Descriptor, Value and List call one another down
 * the tree and pass the first failure up as null or false, so a damaged handle gives no partial
 * tree.
 */
#include "platform/host/descriptors/wire_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/host/descriptors/byte_order.h"

namespace standin::wire {

namespace {

using tree::Bytes;
using tree::Descriptor;
using tree::DescriptorPtr;
using tree::Flag;
using tree::Item;
using tree::List;
using tree::ListPtr;
using tree::Value;

constexpr uint8_t kMagic[4] = {'D', 'T', 'R', 'E'};
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kKeyHeader = 5;       // key, type
// Five bytes of key and type plus one byte of value. Reader divides by this to bound a key count,
// so a new value type with a shorter encoding would have to lower it.
constexpr std::size_t kSmallestEntry = 6;   // a flag
// One kind byte and eight for the double, or one kind byte, four of class code and four of a zero
// key count.
constexpr std::size_t kSmallestItem = 9;    // a double, or an empty object
constexpr uint8_t kDoubleItem = 0;
constexpr uint8_t kObjectItem = 1;

// Sizes add up in 64 bits, so a tree too large for a handle is refused
// rather than wrapped around.
struct Measure {
    uint64_t total = 0;
    bool ok = true;

    void Descriptor(const tree::Descriptor& d, int depth) {
        // Clearing `ok` makes the loops here and in List stop at their next step, which also ends
        // the recursion just past kMaxDepth. The total is then partial and means nothing.
        if (d.incomplete || depth > kMaxDepth) ok = false;
        total += 4;
        for (const tree::Entry& entry : d.entries) {
            if (!ok) return;
            total += kKeyHeader;
            Value(entry.value, depth);
        }
    }

    void Value(const tree::Value& value, int depth) {
        switch (tree::TypeOf(value)) {
            case tree::ValueType::Int32: total += 4; break;
            case tree::ValueType::Double: total += 8; break;
            case tree::ValueType::Text: total += 4 + std::get<std::string>(value).size(); break;
            case tree::ValueType::Flag: total += 1; break;
            // A list counts as a level of its own, and so does an object inside it: the root is
            // depth 1, its list 2 and an object in that list 3.
            case tree::ValueType::List: List(*std::get<ListPtr>(value), depth + 1); break;
            case tree::ValueType::Data: total += 4 + std::get<Bytes>(value).size(); break;
        }
    }

    void List(const tree::List& list, int depth) {
        if (list.incomplete || depth > kMaxDepth) ok = false;
        total += 4;
        for (const Item& item : list.items) {
            if (!ok) return;
            total += 1;
            if (item.object) {
                total += 4;
                Descriptor(*item.object, depth + 1);
            } else {
                total += 8;
            }
        }
    }
};

// Advances `p` with no bounds check, relying on EncodedSize having measured the same tree. That
// check also keeps the counts and lengths within 32 bits, so the casts below lose nothing.
struct Writer {
    uint8_t* p;

    void U8(uint8_t v) { *p++ = v; }
    void U32(uint32_t v) {
        bytes::Put32(p, v);
        p += 4;
    }
    void Double(double v) {
        bytes::Put64(p, std::bit_cast<uint64_t>(v));
        p += 8;
    }
    void Block(const void* data, std::size_t size) {
        U32(static_cast<uint32_t>(size));
        // An empty vector may give a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (size != 0) std::memcpy(p, data, size);
        p += size;
    }

    void Descriptor(const tree::Descriptor& d) {
        U32(static_cast<uint32_t>(d.entries.size()));
        for (const tree::Entry& entry : d.entries) {
            U32(entry.key);
            // The type byte is the index of the variant's alternative, so reordering the
            // alternatives of Value would change the format.
            U8(static_cast<uint8_t>(tree::TypeOf(entry.value)));
            Value(entry.value);
        }
    }

    void Value(const tree::Value& value) {
        switch (tree::TypeOf(value)) {
            case tree::ValueType::Int32: U32(static_cast<uint32_t>(std::get<int32_t>(value))); break;
            case tree::ValueType::Double: Double(std::get<double>(value)); break;
            case tree::ValueType::Text: {
                const std::string& text = std::get<std::string>(value);
                Block(text.data(), text.size());
                break;
            }
            case tree::ValueType::Flag: U8(std::get<Flag>(value).value); break;
            case tree::ValueType::List: List(*std::get<ListPtr>(value)); break;
            case tree::ValueType::Data: {
                const Bytes& data = std::get<Bytes>(value);
                Block(data.data(), data.size());
                break;
            }
        }
    }

    void List(const tree::List& list) {
        U32(static_cast<uint32_t>(list.items.size()));
        for (const Item& item : list.items) {
            if (item.object) {
                U8(kObjectItem);
                U32(item.classCode);
                Descriptor(*item.object);
            } else {
                U8(kDoubleItem);
                Double(item.number);
            }
        }
    }
};

// Reads forward through untrusted bytes: every read first checks what is left.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    // Relies on `p` never passing `end`; otherwise the difference would become a huge unsigned
    // number and the checks would let reads through.
    std::size_t Left() const { return static_cast<std::size_t>(end - p); }

    bool U8(uint8_t& v) {
        if (Left() < 1) return false;
        v = *p++;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Left() < 4) return false;
        v = bytes::Get32(p);
        p += 4;
        return true;
    }
    bool Double(double& v) {
        if (Left() < 8) return false;
        v = bytes::GetDouble(p);
        p += 8;
        return true;
    }
    // A count of things each at least `smallest` bytes long.
    bool Count(uint32_t& count, std::size_t smallest) { return U32(count) && count <= Left() / smallest; }
    // Hands out a pointer into the input instead of a copy, so callers copy the bytes into the
    // value they build.
    bool Block(const uint8_t*& data, uint32_t& size) {
        if (!U32(size) || size > Left()) return false;
        data = p;
        p += size;
        return true;
    }

    DescriptorPtr Descriptor(int depth) {
        uint32_t count = 0;
        // The depth test bounds the recursion whatever the bytes say. With 20 bytes left after the
        // count, at most 20 / 6 = 3 keys are accepted, so a false count fails before the loop
        // starts.
        if (depth > kMaxDepth || !Count(count, kSmallestEntry)) return nullptr;
        // Nothing is reserved up front: nested counts could each claim the
        // bytes left and together ask for far more than the handle holds.
        auto d = std::make_shared<tree::Descriptor>();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t key = 0;
            uint8_t type = 0;
            tree::Value value;
            if (!U32(key) || !U8(type) || !Value(type, depth, value)) return nullptr;
            // Appended directly rather than through Set, which would let a repeated key quietly
            // replace the earlier value; DistinctKeys refuses the repeat instead. The container
            // link that Set would make is made on the next line.
            d->entries.push_back({key, std::move(value)});
            if (auto* list = std::get_if<ListPtr>(&d->entries.back().value)) (*list)->container = d.get();
        }
        return DistinctKeys(*d) ? d : nullptr;
    }

    bool Value(uint8_t type, int depth, tree::Value& value) {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        // The byte may be no known type; it then matches no case and ends at the final return
        // false.
        switch (static_cast<tree::ValueType>(type)) {
            case tree::ValueType::Int32: {
                uint32_t v = 0;
                if (!U32(v)) return false;
                value = static_cast<int32_t>(v);
                return true;
            }
            case tree::ValueType::Double: {
                double v = 0.0;
                if (!Double(v)) return false;
                value = v;
                return true;
            }
            case tree::ValueType::Text:
                // A zero byte inside the text is refused, as the form does not allow one.
                if (!Block(data, size) || std::memchr(data, 0, size) != nullptr) return false;
                value = std::string(reinterpret_cast<const char*>(data), size);
                return true;
            case tree::ValueType::Flag: {
                uint8_t v = 0;
                if (!U8(v)) return false;
                // The byte is kept as it is, not reduced to 0 or 1, so a flag of 2 is written back
                // as 2.
                value = Flag{v};
                return true;
            }
            case tree::ValueType::List: {
                ListPtr list = List(depth + 1);
                if (!list) return false;
                value = std::move(list);
                return true;
            }
            case tree::ValueType::Data:
                if (!Block(data, size)) return false;
                value = Bytes(data, data + size);
                return true;
        }
        return false;
    }

    ListPtr List(int depth) {
        uint32_t count = 0;
        // Depth 64 still passes, so a list there may hold doubles, but an object in it would be
        // depth 65 and is refused.
        if (depth > kMaxDepth || !Count(count, kSmallestItem)) return nullptr;
        auto list = std::make_shared<tree::List>();
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t kind = 0;
            if (!U8(kind)) return nullptr;
            if (kind == kDoubleItem) {
                double v = 0.0;
                if (!Double(v)) return nullptr;
                list->items.push_back({v, 0, nullptr});
            } else if (kind == kObjectItem) {
                uint32_t classCode = 0;
                if (!U32(classCode)) return nullptr;
                DescriptorPtr object = Descriptor(depth + 1);
                if (!object) return nullptr;
                // The object was just made and has no container, so Adoptable need not be asked.
                list->AppendObject(classCode, std::move(object));
            } else {
                return nullptr;
            }
        }
        return list;
    }

    static bool DistinctKeys(const tree::Descriptor& d) {
        // Sorts a copy of the keys, since the entries must keep their order. Equal keys end up
        // side by side, which avoids comparing every pair.
        std::vector<FourCC> keys;
        keys.reserve(d.entries.size());
        for (const tree::Entry& entry : d.entries) keys.push_back(entry.key);
        std::sort(keys.begin(), keys.end());
        return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
    }
};

}  // namespace

std::optional<std::size_t> EncodedSize(const tree::Descriptor& root) {
    Measure measure;
    // A root whose one value is an int32 measures 8 + 4 + 5 + 4 = 21 bytes: header, key count, key
    // with type, value.
    measure.total = kHeaderSize;
    measure.Descriptor(root, 1);
    if (!measure.ok || measure.total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(measure.total);
}

void Encode(const tree::Descriptor& root, uint8_t* out) {
    std::memcpy(out, kMagic, sizeof kMagic);
    bytes::Put32(out + 4, kVersion);
    Writer writer{out + kHeaderSize};
    writer.Descriptor(root);
}

DescriptorPtr Decode(const uint8_t* bytes, std::size_t size) {
    // Returns before touching `bytes`, so the pointer may be null when the size is 0.
    if (size == 0) return std::make_shared<tree::Descriptor>();
    // The size test comes first so that the magic and the version are read only when all eight
    // header bytes exist.
    if (size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0 ||
        bytes::Get32(bytes + 4) != kVersion) {
        return nullptr;
    }
    Reader reader{bytes + kHeaderSize, bytes + size};
    DescriptorPtr root = reader.Descriptor(1);
    // Bytes left over after the root make the handle malformed. The shortest form that is not
    // empty is 12 bytes: the header and a key count of 0.
    return root && reader.Left() == 0 ? root : nullptr;
}

}  // namespace standin::wire
