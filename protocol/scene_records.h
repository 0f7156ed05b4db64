// The records of an in-memory scene: one opened file's meshes, materials,
// lights, cameras and animation hierarchy.
//
// The 3D runtime reads these records in place, so in the 32-bit build their
// layout (offsets, widths, sizes, reserved areas) is an interface; it is
// checked at the end of this file. In a 64-bit build pointers are wider and
// the records grow accordingly; nothing portable depends on their byte layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct Vec3 {
    double x, y, z;
};

struct Vec2 {
    double u, v;
};

struct Rgb {
    double red, green, blue;
};

inline constexpr int kNameSize = 80;
inline constexpr int kMapFileNameSize = 2048;
inline constexpr int kMapSlotCount = 7;

struct AnimKey {
    double frame;
    int32_t keyFlags;
    double tension;
    double continuity;
    double bias;
    double easeTo;
    double easeFrom;
    double rotation;
    double value;
    Vec3 vector;
    uint8_t useQuaternion;
    double quaternion[4];  // w, x, y, z
    uint8_t reserved[512];
};

struct AnimTrack {
    char name[kNameSize];
    AnimTrack* next;
    int32_t trackFlags;
    int32_t keyCount;
    AnimKey* keys;
    uint8_t reserved[512];
};

struct AnimNode {
    char name[kNameSize];
    AnimNode* next;
    char instanceName[kNameSize];
    int32_t nodeId;
    int32_t parentId;
    int32_t flagsO;
    int32_t flagsT;
    uint32_t reserved0;
    Vec3 pivot;
    uint8_t pivotFlag;
    uint8_t localFlag;
    double matrix[16];
    uint8_t bodyFlag;
    int32_t nodeType;
    uint8_t reserved1[48];
    AnimTrack* positionTrack;
    AnimTrack* rotationTrack;
    AnimTrack* scaleTrack;
    AnimTrack* colorTrack;
    AnimTrack* fovTrack;
    AnimTrack* hotspotTrack;
    AnimTrack* falloffTrack;
    AnimTrack* rollTrack;
    AnimTrack* hideTrack;
    AnimTrack* morphTrack;
    uint8_t reserved2[512];
};

struct TextureMap {
    char fileName[kMapFileNameSize];  // empty when the slot has no map
    double strength;
    double uScale;
    double vScale;
    double uOffset;
    double vOffset;
    double angle;
    int32_t mapFlags;
    uint8_t mapStyle;
    uint8_t reserved[515];
};

// Map slots that MTL statements fill; 1 and 5 come from no statement.
enum MapSlot : int {
    kMapDiffuse = 0,
    kMapBump = 2,
    kMapSpecular = 3,
    kMapOpacity = 4,
    kMapAmbient = 6,
};

struct Material {
    char name[kNameSize];
    Material* next;
    uint32_t reserved0;
    Rgb ambient;
    Rgb diffuse;
    Rgb specular;
    Rgb emissive;
    double shininess;
    double shininess2;
    double transparency;  // 0 opaque
    double reflection;
    int32_t selfIllum;
    int32_t shading;
    TextureMap maps[kMapSlotCount];
    uint8_t twoSided;
    uint8_t wireframe;
    uint8_t decal;
    double wireSize;
    uint8_t reserved1[520];
};

// One polygon. The four per-corner arrays hold cornerCount zero-based
// indices each and belong to the mesh that holds the face.
struct Face {
    int32_t cornerCount;
    int32_t* vertexIndices;
    int32_t faceKind;  // 87 for faces read from OBJ files
    int32_t faceMode;  // 1 for faces read from OBJ files
    int32_t materialIndex;
    int32_t* normalIndices;
    int32_t* extraIndices;
    int32_t* uvIndices;
    uint32_t reserved;
};

// Each array is present exactly when the count before it is above 0 and is
// owned by the mesh. Positions and normals are in the scene's Z-up axes.
struct Mesh {
    char name[kNameSize];
    Mesh* next;
    int32_t vertexCount;
    Vec3* vertices;
    int32_t uvCount;
    Vec2* uvs;
    int32_t faceCount;
    Face* faces;
    int32_t lineCount;  // count of each of the three line arrays
    Vec3* lineColors;   // 24-byte elements carried, never interpreted
    Vec3* lineFlags;
    int32_t* lineMaterials;
    int32_t meshFlags;
    int32_t hidden;
    int32_t castsShadows;
    double matrix[16];
    uint8_t hasMaterial;
    uint8_t noNormals;  // the file gave no normals
    int32_t normalCount;
    Vec3* normals;
    int32_t vertexNormalCount;
    Vec3* vertexNormals;  // 24-byte elements carried, never interpreted
    uint8_t reserved[508];
};

struct Camera {
    char name[kNameSize];
    Camera* next;
    uint32_t reserved0;
    Vec3 position;
    Vec3 target;
    double bank;
    double lens;
    uint8_t orthographic;
    double aspectRatio;
    double zoomFactor;
    uint8_t reserved1[512];
};

struct Light {
    char name[kNameSize];
    Light* next;
    int32_t lightType;
    Vec3 position;
    Vec3 target;
    Rgb color;
    double hotspot;
    double falloff;
    int32_t castsShadows;
    uint8_t attenuate;
    int32_t attenuationType;
    double attenuation[3];
    double outerRadius;
    double innerRadius;
    double multiplier;
    uint8_t reserved[512];
};

struct Scene {
    Light* lights;
    Camera* cameras;
    Mesh* meshes;
    Material* materials;  // a face's materialIndex counts in this list from 0
    AnimNode* animNodes;
    uint32_t reserved0;
    Rgb globalAmbient;
    double globalUnit;
    char globalName[kNameSize];
    int32_t globalStart;
    int32_t globalFrames;
    double globalFps;
    uint8_t reserved1[512];
};

#include "protocol/scene_records_layout.h"
