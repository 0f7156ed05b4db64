// How the host shows a user what a 3D layer received: the whole tree as
// JSON, and a one-line summary of the scene in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/descriptor_services.h"

namespace standin {

// The tree under a live descriptor reference as JSON: each descriptor an
// object with its keys in order (four-character codes as text, or as 0x
// and eight hex digits when a byte is not printable), list items in order,
// an object item as an object whose "class" member names its class code
// before its keys, and every data block as its size and a short hash. With
// `decodeData` the blocks whose key this system gives a meaning also carry
// their "values": face records, corner indices, points, texture
// coordinates, line elements. Texts that are not UTF-8 are shown with
// replacement characters. Empty for a bad reference.
std::string DescriptorJson(DescriptorRef descriptor, bool decodeData);

struct DescriptorSummary {
    int64_t meshes = 0;
    int64_t positions = 0;
    int64_t faces = 0;
    int64_t corners = 0;
    int64_t materials = 0;
    std::vector<std::string> maps;  // texture-map file names, each once, in the order met
};

// What the scene descriptor under the reference holds, read through the
// services' tables as any host would.
DescriptorSummary SummariseDescriptor(DescriptorRef descriptor);

// "1 mesh, 8 positions, 6 faces, 24 corners, 1 material; maps: a.png
// (found), b.png (missing)"; `exists` decides each map name.
std::string SummaryLine(const DescriptorSummary& summary, const std::function<bool(const std::string&)>& exists);

}  // namespace standin
