/*
 * Builds scene records with predictable contents for comparisons. The Rich builders take zeroed
 * memory, name the record and fill its fields from a Values counter, so the same arguments give
 * the same record every time; RichScene links such records into the lists of one scene. The Reader
 * builders set fixed defaults instead and leave the rest zero. A single record comes back
 * unlinked, for the caller to append to a list or release, and a whole scene is released with
 * FreeScene.
 */
#include "tests/common/test_scenes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "scene/scene_lists.h"

namespace {

// Distinct values in a fixed sequence per seed.
class Values {
public:
    // Seeds start 1000 apart. With seed 1, a first I() gives 1001 and a D() after it 1001.375.
    // Steps of 1 and 0.375 are exact in binary, so no rounding creeps into the sums.
    explicit Values(int seed) : next_(seed * 1000.0) {}
    double D() { return next_ += 0.375; }
    // The fraction left by earlier D() calls is cut off only in the result, not in the counter. As
    // the counter moves on by a whole 1, two calls never return the same integer.
    int32_t I() { return static_cast<int32_t>(next_ += 1.0); }
    // Items in braces are evaluated from left to right, so the components rise in order. As
    // arguments of an ordinary function call they would have no fixed order.
    Vec3 V() { return {D(), D(), D()}; }
    Rgb C() { return {D(), D(), D()}; }

private:
    double next_;
};

// `name` must be a char array in Record, not a pointer, since sizeof supplies its capacity;
// snprintf cuts a name that is too long and still terminates it. Whatever the caller does not set
// afterwards, list links included, stays zero.
template <class Record>
Record* Named(const char* prefix, int seed) {
    auto* record = static_cast<Record*>(AllocZeroed(sizeof(Record)));
    std::snprintf(record->name, sizeof record->name, "%s %d", prefix, seed);
    return record;
}

// `count` must not be negative: the cast to size_t would turn -1 into an enormous size.
template <class T>
T* Array(int32_t count) {
    return static_cast<T*>(AllocZeroed(sizeof(T) * static_cast<std::size_t>(count)));
}

}  // namespace

Scene* NewScene() { return InitScene(static_cast<Scene*>(AllocZeroed(sizeof(Scene)))); }

Light* RichLight(int seed) {
    Values v(seed);
    auto* light = Named<Light>("light", seed);
    light->lightType = v.I();
    light->position = v.V();
    light->target = v.V();
    light->color = v.C();
    light->hotspot = v.D();
    light->falloff = v.D();
    light->castsShadows = v.I();
    light->attenuate = 1;
    light->attenuationType = v.I();
    for (double& a : light->attenuation) a = v.D();
    light->outerRadius = v.D();
    light->innerRadius = v.D();
    light->multiplier = v.D();
    return light;
}

Camera* RichCamera(int seed) {
    Values v(seed);
    auto* camera = Named<Camera>("camera", seed);
    camera->position = v.V();
    camera->target = v.V();
    camera->bank = v.D();
    camera->lens = v.D();
    camera->orthographic = 1;
    camera->aspectRatio = v.D();
    camera->zoomFactor = v.D();
    return camera;
}

Material* RichMaterial(int seed) {
    Values v(seed);
    auto* material = Named<Material>("material", seed);
    material->ambient = v.C();
    material->diffuse = v.C();
    material->specular = v.C();
    material->emissive = v.C();
    material->shininess = v.D();
    material->shininess2 = v.D();
    material->transparency = v.D();
    material->reflection = v.D();
    material->selfIllum = v.I();
    material->shading = v.I();
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        TextureMap& map = material->maps[slot];
        // The path holds both seed and slot, so two maps that changed places differ in their text
        // as well as in their numbers.
        std::snprintf(map.fileName, sizeof map.fileName, "maps/material %d slot %d.png", seed, slot);
        map.strength = v.D();
        map.uScale = v.D();
        map.vScale = v.D();
        map.uOffset = v.D();
        map.vOffset = v.D();
        map.angle = v.D();
        map.mapFlags = v.I();
        map.mapStyle = static_cast<uint8_t>(slot % 2);
    }
    material->twoSided = 1;
    material->wireframe = 1;
    material->decal = 1;
    material->wireSize = v.D();
    return material;
}

AnimTrack* RichTrack(int seed, int32_t keyCount) {
    Values v(seed);
    auto* track = Named<AnimTrack>("track", seed);
    track->trackFlags = v.I();
    track->keyCount = keyCount;
    // A track without keys keeps a null array, as RichTrack(53, 0) does in RichScene.
    if (keyCount > 0) track->keys = Array<AnimKey>(keyCount);
    for (int32_t i = 0; i < keyCount; ++i) {
        AnimKey& key = track->keys[i];
        key.frame = v.D();
        key.keyFlags = v.I();
        key.tension = v.D();
        key.continuity = v.D();
        key.bias = v.D();
        key.easeTo = v.D();
        key.easeFrom = v.D();
        key.rotation = v.D();
        key.value = v.D();
        key.vector = v.V();
        // Three keys carry 1, 2 and 3, so a copy that reduced the byte to 0 or 1 would differ from
        // the second key on. The 256th key would wrap to 0.
        key.useQuaternion = static_cast<uint8_t>(i + 1);  // sent and taken back as the byte it is
        for (double& q : key.quaternion) q = v.D();
    }
    return track;
}

// The track lists stay empty here; RichScene appends tracks to the node afterwards.
AnimNode* RichNode(int seed) {
    Values v(seed);
    auto* node = Named<AnimNode>("node", seed);
    std::snprintf(node->instanceName, sizeof node->instanceName, "instance %d", seed);
    node->nodeId = v.I();
    node->parentId = v.I();
    node->flagsO = v.I();
    node->flagsT = v.I();
    node->pivot = v.V();
    node->pivotFlag = 1;
    node->localFlag = 1;
    for (double& m : node->matrix) m = v.D();
    node->bodyFlag = 1;
    node->nodeType = v.I();
    return node;
}

Mesh* RichMesh(int seed, std::initializer_list<int32_t> faceCorners) {
    Values v(seed);
    auto* mesh = Named<Mesh>("mesh", seed);
    // Vertices, uvs and normals get 5, 4 and 3 entries, so that a length taken from the wrong
    // array shows.
    mesh->vertexCount = 5;
    mesh->vertices = Array<Vec3>(5);
    for (int i = 0; i < 5; ++i) mesh->vertices[i] = v.V();
    mesh->uvCount = 4;
    mesh->uvs = Array<Vec2>(4);
    for (int i = 0; i < 4; ++i) mesh->uvs[i] = {v.D(), v.D()};
    mesh->normalCount = 3;
    mesh->normals = Array<Vec3>(3);
    for (int i = 0; i < 3; ++i) mesh->normals[i] = v.V();
    mesh->vertexNormalCount = 2;
    mesh->vertexNormals = Array<Vec3>(2);
    for (int i = 0; i < 2; ++i) mesh->vertexNormals[i] = v.V();
    mesh->lineCount = 2;
    mesh->lineColors = Array<Vec3>(2);
    mesh->lineFlags = Array<Vec3>(2);
    mesh->lineMaterials = Array<int32_t>(2);
    for (int i = 0; i < 2; ++i) {
        mesh->lineColors[i] = v.V();
        mesh->lineFlags[i] = v.V();
        mesh->lineMaterials[i] = v.I();
    }
    mesh->faceCount = static_cast<int32_t>(faceCorners.size());
    mesh->faces = Array<Face>(mesh->faceCount);
    // Runs on across faces instead of restarting: corner counts of 3, 4, 0 and 3 give the indices
    // 0 to 2, 3 to 6, none, and 7 to 9. They are marks for comparison, not valid references, as 9
    // is past the 5 vertices.
    int32_t index = 0;
    for (Face* face = mesh->faces; int32_t corners : faceCorners) {
        face->cornerCount = corners;
        face->faceKind = 87;
        face->faceMode = 1;
        // Taken before the corner loop moves the index on. The four faces of that example start at
        // 0, 3, 7 and 7, which gives the materials 0, 0, 1 and 1.
        face->materialIndex = index % 3;
        // The top bit is set, so the value does not fit a signed 32-bit integer and must travel as
        // unsigned.
        face->reserved = static_cast<uint32_t>(0xA5A50000u + index);
        // A face of no corners keeps four null index arrays.
        if (corners > 0) {
            face->vertexIndices = Array<int32_t>(corners);
            face->normalIndices = Array<int32_t>(corners);
            face->uvIndices = Array<int32_t>(corners);
            face->extraIndices = Array<int32_t>(corners);
        }
        for (int32_t c = 0; c < corners; ++c, ++index) {
            face->vertexIndices[c] = index;
            // The offsets keep the four arrays apart as long as a mesh has no more than 1000
            // corners in all.
            face->normalIndices[c] = 1000 + index;
            face->uvIndices[c] = 2000 + index;
            face->extraIndices[c] = 3000 + index;
        }
        ++face;
    }
    mesh->meshFlags = v.I();
    mesh->hidden = v.I();
    mesh->castsShadows = v.I();
    for (double& m : mesh->matrix) m = v.D();
    mesh->hasMaterial = 1;
    mesh->noNormals = 1;
    return mesh;
}

// Every record has a seed of its own, tracks included, so one that lands in another's place is
// noticed. The first node has two tracks on one list and a track without keys on another.
Scene* RichScene() {
    Scene* scene = NewScene();
    scene->globalAmbient = {0.25, 0.5, 0.75};
    scene->globalUnit = 2.54;
    std::strcpy(scene->globalName, "rich scene");
    scene->globalStart = 12;
    scene->globalFrames = 240;
    scene->globalFps = 24.0;
    for (int i = 1; i <= 2; ++i) {
        AppendToList(&scene->lights, RichLight(i));
        AppendToList(&scene->cameras, RichCamera(10 + i));
        AppendToList(&scene->materials, RichMaterial(30 + i));
    }
    AppendToList(&scene->meshes, RichMesh(20, {3, 4, 0, 3}));
    AppendToList(&scene->meshes, RichMesh(21, {5}));
    AnimNode* first = RichNode(40);
    AppendToList(&first->positionTrack, RichTrack(50, 2));
    AppendToList(&first->positionTrack, RichTrack(51, 1));
    AppendToList(&first->morphTrack, RichTrack(52, 3));
    AppendToList(&first->hideTrack, RichTrack(53, 0));
    AppendToList(&scene->animNodes, first);
    AnimNode* second = RichNode(41);
    AppendToList(&second->rollTrack, RichTrack(54, 1));
    AppendToList(&scene->animNodes, second);
    return scene;
}

Mesh* ReaderMesh() {
    auto* mesh = static_cast<Mesh*>(AllocZeroed(sizeof(Mesh)));
    mesh->meshFlags = 87;
    mesh->castsShadows = 1;
    return mesh;
}

Material* ReaderMaterial() {
    auto* material = static_cast<Material*>(AllocZeroed(sizeof(Material)));
    const double ambient = 30.0 / 255.0;
    const double lit = 192.0 / 255.0;
    material->ambient = {ambient, ambient, ambient};
    material->diffuse = {lit, lit, lit};
    material->specular = {lit, lit, lit};
    material->shininess = 0.2;
    // About 0.3466. Scenes are compared byte for byte, so a rounded literal in place of this
    // expression would count as a difference.
    material->shininess2 = std::log(32.0) / 10.0;
    material->reflection = 0.15;
    material->shading = 4;
    material->twoSided = 1;
    for (int slot = 0; slot < kMapSlotCount; ++slot) {
        TextureMap& map = material->maps[slot];
        // Slot 5 alone starts at strength 0; offsets and angle stay zero in all slots.
        map.strength = slot == 5 ? 0.0 : 1.0;
        map.uScale = 1.0;
        map.vScale = 1.0;
        map.mapFlags = 16;
    }
    return material;
}
