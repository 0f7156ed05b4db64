/*
 * Turns a received descriptor tree into text for a user, in two independent ways. DescriptorJson
 * walks the tree itself, with DescriptorObject, Value and ListArray calling one another down the
 * nesting and DataBlock describing the raw blocks by a table of element layouts.
 * SummariseDescriptor instead goes through the service tables by way of Reader, so it takes and
 * disposes of references as it descends from the scene to its meshes, materials and maps.
 * SummaryLine then needs only the resulting counts and names, not the descriptor.
 */
#include "platform/host/descriptors/descriptor_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/host/descriptors/byte_order.h"
#include "platform/host/descriptors/descriptor_host.h"
#include "platform/host/descriptors/host_state.h"

namespace standin {

namespace {

using Json = nlohmann::ordered_json;

// The most significant byte comes first, so 0x6D73686C gives mshl. One byte outside 0x20 to 0x7E
// switches the whole code to hex: 0x00000001 gives 0x00000001, ten characters and a terminator,
// hence the 11.
std::string CodeText(FourCC code) {
    char text[11];
    const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    if (std::all_of(bytes, bytes + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7F; })) {
        return std::string(reinterpret_cast<const char*>(bytes), 4);
    }
    std::snprintf(text, sizeof text, "0x%08" PRIX32, code);
    return text;
}

// FNV-1a, 64 bits: enough to tell two blocks apart at a glance.
std::string ShortHash(const tree::Bytes& data) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (uint8_t byte : data) {
        hash ^= byte;
        hash *= 0x100000001B3u;
    }
    // Sixteen hex digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// Two lower-case digits a byte, in memory order: the bytes 10 and 255 give 0aff.
std::string Hex(const uint8_t* bytes, std::size_t size) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Reads 8 times count bytes from p, which the caller must know to be there; p needs no alignment,
// since GetDouble assembles the value byte by byte.
Json Doubles(const uint8_t* p, int count) {
    Json values = Json::array();
    for (int i = 0; i < count; ++i) values.push_back(bytes::GetDouble(p + 8 * i));
    return values;
}

Json Int32s(const uint8_t* p, int count) {
    Json values = Json::array();
    for (int i = 0; i < count; ++i) values.push_back(bytes::GetInt32(p + 4 * i));
    return values;
}

// A face record: the words that mean something to a receiver (the others
// are the sender's addresses).
Json FaceRecord(const uint8_t* p) {
    // The last word starts at offset 32 and ends at 36, which is the element size the facl row
    // gives.
    return Json{{"cornerCount", bytes::GetInt32(p)},
                {"faceKind", bytes::GetInt32(p + 8)},
                {"faceMode", bytes::GetInt32(p + 12)},
                {"materialIndex", bytes::GetInt32(p + 16)},
                {"reserved", bytes::GetInt32(p + 32)}};
}

// The size is both the stride through a block and the number of bytes that decode may read, so a
// new row has to keep the two in step: three doubles need 24, four int32s need 16.
struct ElementForm {
    FourCC key;
    std::size_t size;
    Json (*decode)(const uint8_t*);
};

const ElementForm kElementForms[] = {
    {"verl"_fcc, 24, [](const uint8_t* p) { return Doubles(p, 3); }},
    {"nrml"_fcc, 24, [](const uint8_t* p) { return Doubles(p, 3); }},
    {"vnvl"_fcc, 24, [](const uint8_t* p) { return Doubles(p, 3); }},
    {"uvl "_fcc, 16, [](const uint8_t* p) { return Doubles(p, 2); }},
    // Line elements are carried, never interpreted: their bytes as they are.
    {"lncl"_fcc, 24, [](const uint8_t* p) { return Json(Hex(p, 24)); }},
    {"lnfl"_fcc, 24, [](const uint8_t* p) { return Json(Hex(p, 24)); }},
    {"lnmt"_fcc, 4, [](const uint8_t* p) { return Json(bytes::GetInt32(p)); }},
    {"facl"_fcc, 36, FaceRecord},
    // vertex, normal, texture coordinate and extra index of one corner
    {"faci"_fcc, 16, [](const uint8_t* p) { return Int32s(p, 4); }},
};

// The size and hash are given for every block; the values only when asked for and when the key has
// a row in the table. An unknown key is therefore no error, just a shorter object.
Json DataBlock(FourCC key, const tree::Bytes& data, bool decode) {
    Json block{{"size", data.size()}, {"hash", ShortHash(data)}};
    if (!decode) return block;
    for (const ElementForm& form : kElementForms) {
        if (form.key != key) continue;
        Json values = Json::array();
        // Only whole elements are decoded, which keeps decode inside the block. A uvl block of 40
        // bytes gives 2 elements of 16 and a trailingBytes of 8.
        const std::size_t whole = data.size() / form.size;
        for (std::size_t i = 0; i < whole; ++i) values.push_back(form.decode(data.data() + i * form.size));
        block["values"] = std::move(values);
        if (data.size() % form.size != 0) block["trailingBytes"] = data.size() % form.size;
    }
    return block;
}

// Declared ahead because lists and descriptors nest in each other. The last parameter lets
// ListArray pass an object that already has its class member, which the ordered JSON type then
// keeps in front of the keys.
Json DescriptorObject(const tree::Descriptor& descriptor, bool decode, Json object = Json::object());

Json ListArray(const tree::List& list, bool decode) {
    Json items = Json::array();
    for (const tree::Item& item : list.items) {
        if (item.object) {
            items.push_back(DescriptorObject(*item.object, decode, Json{{"class", CodeText(item.classCode)}}));
        } else {
            items.push_back(item.number);
        }
    }
    return items;
}

Json Value(FourCC key, const tree::Value& value, bool decode) {
    switch (tree::TypeOf(value)) {
        case tree::ValueType::Int32: return std::get<int32_t>(value);
        case tree::ValueType::Double: return std::get<double>(value);
        case tree::ValueType::Text: return std::get<std::string>(value);
        case tree::ValueType::Flag: {
            // A flag is a byte; one that is neither 0 nor 1 keeps its value.
            const uint8_t flag = std::get<tree::Flag>(value).value;
            return flag <= 1 ? Json(flag == 1) : Json{{"flag", flag}};
        }
        case tree::ValueType::List: return ListArray(*std::get<tree::ListPtr>(value), decode);
        case tree::ValueType::Data: return DataBlock(key, std::get<tree::Bytes>(value), decode);
    }
    // Reached only if a type has no case above; it shows as a JSON null.
    return nullptr;
}

Json DescriptorObject(const tree::Descriptor& descriptor, bool decode, Json object) {
    // Key texts are 4 or 10 characters long, so none can overwrite the 5-letter class member put
    // there by ListArray.
    for (const tree::Entry& entry : descriptor.entries) object[CodeText(entry.key)] = Value(entry.key, entry.value, decode);
    return object;
}

// The services as the host's own code reads a descriptor.
struct Reader {
    // Going through the tables puts these reads under the same rules as a caller's: getList and
    // objectAt are subject to the storage failure control, and their references have to be
    // disposed of.
    const DescriptorService& ds = DescriptorServiceTable();
    const ListService& ls = ListServiceTable();

    // Calls `visit` with every object of class `classCode` in the list under
    // `key`, and answers the list's item count.
    template <class Visit>
    int32_t EachObject(DescriptorRef descriptor, FourCC key, FourCC classCode, Visit&& visit) {
        ListRef list = 0;
        // An absent key counts as an empty list, so a scene without materials gives 0 and not an
        // error.
        if (ds.getList(descriptor, key, &list) != kDescriptorOk) return 0;
        int32_t count = 0;
        ls.itemCount(list, &count);
        for (int32_t i = 0; i < count; ++i) {
            // Set afresh for each item because objectAt receives its address along with the class
            // wanted.
            FourCC found = classCode;
            DescriptorRef object = 0;
            if (ls.objectAt(list, i, &found, &object) != kDescriptorOk) continue;
            visit(object);
            // Ends the reference as soon as the visit returns, so visit must not keep it. Items
            // skipped above gave none, yet they still count in the returned total.
            ds.disposeDescriptor(object);
        }
        ls.disposeList(list);
        return count;
    }

    int64_t DataSize(DescriptorRef descriptor, FourCC key) {
        // The status is not needed: with an absent key or another type the destination is left
        // alone and the answer is this 0.
        int32_t size = 0;
        ds.getDataSize(descriptor, key, &size);
        return size;
    }
};

}  // namespace

std::string DescriptorJson(DescriptorRef descriptor, bool decodeData) {
    const tree::DescriptorPtr root = host::DescriptorOf(descriptor);
    if (!root) return {};
    // The replace handler is needed because the default one throws on text that is not UTF-8, and
    // texts here are whatever bytes were stored.
    return DescriptorObject(*root, decodeData).dump(2, ' ', false, Json::error_handler_t::replace);
}

DescriptorSummary SummariseDescriptor(DescriptorRef descriptor) {
    DescriptorSummary summary;
    Reader reader;
    // The three totals add up over all meshes. Each is a byte size divided by the element size in
    // kElementForms, so 192 bytes of verl are 8 positions, and a partial element at the end is not
    // counted.
    summary.meshes = reader.EachObject(descriptor, "mshl"_fcc, "msho"_fcc, [&](DescriptorRef mesh) {
        summary.positions += reader.DataSize(mesh, "verl"_fcc) / 24;
        summary.faces += reader.DataSize(mesh, "facl"_fcc) / 36;
        summary.corners += reader.DataSize(mesh, "faci"_fcc) / 16;
    });
    summary.materials = reader.EachObject(descriptor, "mtll"_fcc, "mtlo"_fcc, [&](DescriptorRef material) {
        reader.EachObject(material, "mapl"_fcc, "mapo"_fcc, [&](DescriptorRef map) {
            // A map's file name fills a 2048-byte field, terminator included.
            char name[2048] = "";
            // If the key is missing the buffer stays empty, and the map is then left out. The
            // buffer belongs to this one visit, so no name carries over from the map before.
            reader.ds.getText(map, "Nm  "_fcc, name, sizeof name);
            auto& maps = summary.maps;
            // A linear search instead of a set, so that the names stay in the order met.
            if (name[0] != '\0' && std::find(maps.begin(), maps.end(), name) == maps.end()) maps.push_back(name);
        });
    });
    return summary;
}

std::string SummaryLine(const DescriptorSummary& summary, const std::function<bool(const std::string&)>& exists) {
    // Only 1 takes the singular: 0 gives 0 meshes.
    auto counted = [](int64_t count, const char* one, const char* many) {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    };
    std::string line = counted(summary.meshes, "mesh", "meshes") + ", " +
                       counted(summary.positions, "position", "positions") + ", " +
                       counted(summary.faces, "face", "faces") + ", " +
                       counted(summary.corners, "corner", "corners") + ", " +
                       counted(summary.materials, "material", "materials") + "; maps:";
    if (summary.maps.empty()) return line + " none";
    for (std::size_t i = 0; i < summary.maps.size(); ++i) {
        // Asks exists once for each name; since the summary holds no name twice, no file is looked
        // up twice.
        line += (i == 0 ? " " : ", ") + summary.maps[i] + (exists(summary.maps[i]) ? " (found)" : " (missing)");
    }
    return line;
}

}  // namespace standin
