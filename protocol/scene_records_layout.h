// The runtime reads scenes in place in the 32-bit process: every offset and
// size below is part of that interface. The tail of protocol/scene_records.h,
// which includes it after the records, so that every unit that sees the
// records checks them.
#pragma once

#include <cstddef>
#include <cstdint>

#if UINTPTR_MAX == 0xFFFFFFFFu

// Turns each record's layout into compile-time checks, so a field moved, widened or inserted stops
// the 32-bit build instead of shifting what the runtime reads. The message joins record and field
// as text, so a failure reads like "Scene.lights". The macro is undefined after the last check,
// which keeps its short name out of the units that include the records.
#define AT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)

static_assert(sizeof(Scene) == 664);
AT(Scene, lights, 0);
AT(Scene, cameras, 4);
AT(Scene, meshes, 8);
AT(Scene, materials, 12);
AT(Scene, animNodes, 16);
// Five 4-byte pointers end at 20 and reserved0 fills 20 to 23, so the doubles start on a multiple
// of 8.
AT(Scene, globalAmbient, 24);
AT(Scene, globalUnit, 48);
AT(Scene, globalName, 56);
AT(Scene, globalStart, 136);
AT(Scene, globalFrames, 140);
AT(Scene, globalFps, 144);
AT(Scene, reserved1, 152);

static_assert(sizeof(Light) == 752);
AT(Light, name, 0);
AT(Light, next, 80);
AT(Light, lightType, 84);
AT(Light, position, 88);
AT(Light, target, 112);
AT(Light, color, 136);
AT(Light, hotspot, 160);
AT(Light, falloff, 168);
AT(Light, castsShadows, 176);
AT(Light, attenuate, 180);
AT(Light, attenuationType, 184);
// The 4-byte attenuationType ends at 188; four bytes of padding bring the doubles to 192. These
// offsets need doubles aligned to 8 inside records: an ABI that aligns them to 4 fails here.
AT(Light, attenuation, 192);
AT(Light, outerRadius, 216);
AT(Light, innerRadius, 224);
AT(Light, multiplier, 232);
AT(Light, reserved, 240);

static_assert(sizeof(Camera) == 688);
AT(Camera, next, 80);
AT(Camera, position, 88);
AT(Camera, target, 112);
AT(Camera, bank, 136);
AT(Camera, lens, 144);
AT(Camera, orthographic, 152);
AT(Camera, aspectRatio, 160);
AT(Camera, zoomFactor, 168);
AT(Camera, reserved1, 176);

static_assert(sizeof(Mesh) == 792);
AT(Mesh, next, 80);
AT(Mesh, vertexCount, 84);
AT(Mesh, vertices, 88);
AT(Mesh, uvCount, 92);
AT(Mesh, uvs, 96);
AT(Mesh, faceCount, 100);
AT(Mesh, faces, 104);
AT(Mesh, lineCount, 108);
AT(Mesh, lineColors, 112);
AT(Mesh, lineFlags, 116);
AT(Mesh, lineMaterials, 120);
AT(Mesh, meshFlags, 124);
AT(Mesh, hidden, 128);
AT(Mesh, castsShadows, 132);
AT(Mesh, matrix, 136);
AT(Mesh, hasMaterial, 264);
AT(Mesh, noNormals, 265);
AT(Mesh, normalCount, 268);
AT(Mesh, normals, 272);
AT(Mesh, vertexNormalCount, 276);
AT(Mesh, vertexNormals, 280);
// 508 bytes rather than 512: 284 + 508 = 792, a multiple of 8, so the record ends without tail
// padding.
AT(Mesh, reserved, 284);

// Nine 4-byte fields without padding. The size is also the step from one element of Mesh::faces to
// the next.
static_assert(sizeof(Face) == 36);
AT(Face, cornerCount, 0);
AT(Face, vertexIndices, 4);
AT(Face, faceKind, 8);
AT(Face, faceMode, 12);
AT(Face, materialIndex, 16);
AT(Face, normalIndices, 20);
AT(Face, extraIndices, 24);
AT(Face, uvIndices, 28);
AT(Face, reserved, 32);

static_assert(sizeof(Material) == 19072);
AT(Material, next, 80);
AT(Material, ambient, 88);
AT(Material, diffuse, 112);
AT(Material, specular, 136);
AT(Material, emissive, 160);
AT(Material, shininess, 184);
AT(Material, shininess2, 192);
AT(Material, transparency, 200);
AT(Material, reflection, 208);
AT(Material, selfIllum, 216);
AT(Material, shading, 220);
AT(Material, maps, 224);
// The seven maps lie inside the record: 224 + 7 * 2616 = 18536. A change to TextureMap's size or
// to kMapSlotCount therefore moves every field from here on.
AT(Material, twoSided, 18536);
AT(Material, wireframe, 18537);
AT(Material, decal, 18538);
AT(Material, wireSize, 18544);
AT(Material, reserved1, 18552);

static_assert(sizeof(TextureMap) == 2616);
AT(TextureMap, fileName, 0);
AT(TextureMap, strength, 2048);
AT(TextureMap, uScale, 2056);
AT(TextureMap, vScale, 2064);
AT(TextureMap, uOffset, 2072);
AT(TextureMap, vOffset, 2080);
AT(TextureMap, angle, 2088);
AT(TextureMap, mapFlags, 2096);
AT(TextureMap, mapStyle, 2100);
// Bytes need no alignment, so the area starts right after mapStyle, and 2101 + 515 = 2616.
AT(TextureMap, reserved, 2101);

static_assert(sizeof(AnimNode) == 952);
AT(AnimNode, next, 80);
AT(AnimNode, instanceName, 84);
AT(AnimNode, nodeId, 164);
AT(AnimNode, parentId, 168);
AT(AnimNode, flagsO, 172);
AT(AnimNode, flagsT, 176);
AT(AnimNode, pivot, 184);
AT(AnimNode, pivotFlag, 208);
AT(AnimNode, localFlag, 209);
AT(AnimNode, matrix, 216);
AT(AnimNode, bodyFlag, 344);
AT(AnimNode, nodeType, 348);
// reserved1 covers 352 to 399; the ten track pointers then take 4 bytes each, up to reserved2 at
// 440.
AT(AnimNode, positionTrack, 400);
AT(AnimNode, rotationTrack, 404);
AT(AnimNode, scaleTrack, 408);
AT(AnimNode, colorTrack, 412);
AT(AnimNode, fovTrack, 416);
AT(AnimNode, hotspotTrack, 420);
AT(AnimNode, falloffTrack, 424);
AT(AnimNode, rollTrack, 428);
AT(AnimNode, hideTrack, 432);
AT(AnimNode, morphTrack, 436);
AT(AnimNode, reserved2, 440);

static_assert(sizeof(AnimTrack) == 608);
AT(AnimTrack, next, 80);
AT(AnimTrack, trackFlags, 84);
AT(AnimTrack, keyCount, 88);
AT(AnimTrack, keys, 92);
AT(AnimTrack, reserved, 96);

static_assert(sizeof(AnimKey) == 648);
AT(AnimKey, frame, 0);
AT(AnimKey, keyFlags, 8);
AT(AnimKey, tension, 16);
AT(AnimKey, continuity, 24);
AT(AnimKey, bias, 32);
AT(AnimKey, easeTo, 40);
AT(AnimKey, easeFrom, 48);
AT(AnimKey, rotation, 56);
AT(AnimKey, value, 64);
AT(AnimKey, vector, 72);
AT(AnimKey, useQuaternion, 96);
// The flag at 96 takes one byte, and seven bytes of padding follow it.
AT(AnimKey, quaternion, 104);
AT(AnimKey, reserved, 136);

#undef AT

#endif
