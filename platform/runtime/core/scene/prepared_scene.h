// Written by ingestion on the host's thread, then only read, without locks,
// by the drawing threads while bands are drawn: a stage of its own so that
// every later stage depends on the scene and on nothing of how it was read.
//
// The scene as the renderer draws it: triangles over vertices that carry
// their position, normal and texture coordinate, materials reduced to what
// the shading uses, and the scene's lights. Built once per ReadScene from the
// plug-in's records, which are not read again afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/core/math/vector_math.h"
#include "platform/runtime/core/scene/scene_array.h"

namespace rt3d {

struct RenderVertex {
    F3 position;
    F3 normal;  // unit length
    float u = 0, v = 0;
};
static_assert(sizeof(RenderVertex) == 32);

// The maps a material may name, as the shading uses them.
enum MapUse : int { kDiffuseMap, kBumpMap, kSpecularMap, kOpacityMap, kAmbientMap, kMapUses };

struct MapReference {
    std::u16string path;  // resolved, empty for none
    float uScale = 1, vScale = 1, uOffset = 0, vOffset = 0;
    int texture = -1;  // index into the renderer's decoded textures, once loaded
};

// Colours are in linear light.
struct PreparedMaterial {
    F3 diffuse, specular, emissive;
    float exponent = 32.0f;  // Blinn-Phong exponent
    // The highlight's peak for a light of intensity 1: normalised, so that
    // a broad highlight is a faint one.
    float highlightScale = 1.35f;
    // Below this cosine the highlight is under 1/1024 and is left out.
    float highlightFloor = 0.8050f;
    float opacity = 1;
    bool twoSided = true;
    // Blended over what lies behind: not wholly opaque, or a map that
    // decides its opacity has some.
    bool translucent = false;
    MapReference maps[kMapUses];
};

struct PointLight {
    F3 position;
    F3 color;  // colour times multiplier
};

// The edges of the framing camera's view: left, right, bottom, top.
inline constexpr int kFramingEdges = 4;

struct Bounds {
    double lower[3] = {0, 0, 0};
    double upper[3] = {0, 0, 0};
    // For each edge of the framing camera's view, the position that reaches
    // farthest past it (see FramingSupport in camera.h): the view fitted
    // to these four holds every position.
    double outermost[kFramingEdges][3] = {};
    bool empty = true;
};

struct PreparedScene {
    SceneArray<RenderVertex> vertices;
    SceneArray<uint32_t> indices;     // three per triangle, into vertices
    SceneArray<uint16_t> materialOf;  // one per triangle, into materials
    std::vector<PreparedMaterial> materials;  // the last one is the default material
    std::vector<PointLight> lights;
    Bounds bounds;  // of the positions of the faces drawn
    // The scene's centre, taken off every position (and the camera's) in
    // double precision before it becomes a float.
    double origin[3] = {0, 0, 0};
    // Every drawn face's material was wholly transparent, and they are
    // drawn opaque instead.
    bool drawnOpaque = false;

    uint32_t TriangleCount() const { return static_cast<uint32_t>(materialOf.size()); }
};

}  // namespace rt3d
