// The routines through which the parsers add to a scene: meshes and their
// growing arrays, materials with their initial values, and lookups by name.
//
// Each array's capacity (the entries it has room for) is kept by the caller
// and passed to every append, which may raise it. Every routine that
// allocates answers null or false when memory runs out and leaves the scene
// as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/material_names.h"
#include "scene/growable_array.h"
#include "scene/scene.h"

// The name the OBJ reader gives the material of faces before any "usemtl".
inline constexpr char kDefaultMaterialName[] = "__GX_K7_3D_Default";

// The kind of every face read from an OBJ file, and the flags every new mesh
// starts with; both travel in the descriptor as they stand.
inline constexpr int32_t kOBJFaceKind = 87;
inline constexpr int32_t kNewMeshFlags = 87;

// A mesh with the fixed initial values and, for each count above 0, an
// array of that many entries (lineCount sizes the three line arrays).
Mesh* NewMesh(const char* name, int32_t vertexCount, int32_t faceCount, int32_t uvCount,
              int32_t normalCount, int32_t lineCount, int32_t vertexNormalCount);

// Positions and normals are given as the file has them, (x, y, z) with Y
// up, and stored in the scene's Z-up axes as (x, -z, y).
bool AppendVertex(Mesh& mesh, double x, double y, double z, int32_t& capacity);
bool AppendNormal(Mesh& mesh, double x, double y, double z, int32_t& capacity);
bool AppendUV(Mesh& mesh, double u, double v, int32_t& capacity);
// On success the face's index arrays belong to the mesh.
bool AppendFace(Mesh& mesh, const Face& face, int32_t& capacity);

// The capacities of a mesh's four growing arrays, as the OBJ parser starts
// them.
struct MeshCapacities {
    int32_t vertices = 8;
    int32_t normals = 8;
    int32_t uvs = 8;
    int32_t faces = 8;
};

// Gives each of the mesh's four growing arrays room for as many more
// entries as `part` holds, as that many appends one by one would; the
// entries themselves are the caller's to place. False when memory runs out.
bool MakeRoomForPart(Mesh& mesh, const Mesh& part, MeshCapacities& capacities, const BlockCopy& copy);

// Gives a face array that holds faces room for `room` of them at once, when
// it has less, for a caller that expects that many: one copy instead of the
// several that doubling makes. Room that cannot be had is left to the
// appends, which grow as usual, so this never fails.
void ReserveFaces(Mesh& mesh, int32_t room, int32_t& capacity);
void ReserveFaces(Mesh& mesh, int32_t room, int32_t& capacity, const BlockCopy& copy);

Material* NewMaterial();

// Names are compared as they are stored: a name longer than the record's
// field is cut to fit before it is looked up.
Material* FindOrAddMaterial(Scene& scene, const char* name);
// The material's position in the scene's list from 0, or -1.
int32_t MaterialIndex(const Scene& scene, const char* name);
// The same two through the table beside the list that a read keeps, at a
// cost that does not grow with the list. The materials are the same and in
// the same order; a record is appended at the tail without walking to it.
Material* FindOrAddMaterial(Scene& scene, MaterialNames& names, const char* name);
int32_t MaterialIndex(const Scene& scene, MaterialNames& names, const char* name);
