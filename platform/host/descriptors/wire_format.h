// The form of a tree inside one host handle, little-endian throughout:
//
//   handle      "DTRE", u32 version (1), descriptor; nothing after it
//   descriptor  u32 key count, then per key: u32 key, u8 type, value
//   value       int32: 4 bytes; double: 8 bytes (IEEE 754 bits);
//               text: u32 length, bytes (no zero byte, no terminator);
//               flag: 1 byte; list: list; data: u32 length, bytes
//   list        u32 item count, then per item: u8 0 and an 8-byte double,
//               or u8 1, u32 class code and a descriptor
//
// Types are numbered as ValueType. Keys of one descriptor are distinct, and
// nodes nest at most kMaxDepth deep (the top-level descriptor is depth 1).
// A handle of no bytes at all holds the empty descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/host/descriptors/tree.h"

namespace standin::wire {

inline constexpr uint32_t kVersion = 1;
inline constexpr int kMaxDepth = 64;

// Bytes the tree takes in a handle; nothing when a node is incomplete, the
// tree nests deeper than kMaxDepth or it would not fit an int32 size.
std::optional<std::size_t> EncodedSize(const tree::Descriptor& root);

// Writes the tree into `out`, which holds EncodedSize bytes.
void Encode(const tree::Descriptor& root, uint8_t* out);

// The tree the bytes hold (an empty one for no bytes), or null when they are
// not exactly one well-formed tree of this form. Every count and length is checked against the bytes
// left before anything is read or reserved.
tree::DescriptorPtr Decode(const uint8_t* bytes, std::size_t size);

}  // namespace standin::wire
