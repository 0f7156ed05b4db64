// Scenes built for tests, the fuzz target's seeds and the benchmark.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "scene/scene.h"

struct SceneFree {
    void operator()(Scene* scene) const { FreeScene(scene); }
};
using OwnedScene = std::unique_ptr<Scene, SceneFree>;

// A scene as InitScene leaves it, with no records.
Scene* NewScene();

// Records with every field set to a value of its own, so that a field sent
// under the wrong key or not at all shows in a comparison. `seed` makes the
// values of two records differ.
Light* RichLight(int seed);
Camera* RichCamera(int seed);
Material* RichMaterial(int seed);
AnimNode* RichNode(int seed);
AnimTrack* RichTrack(int seed, int32_t keyCount);

// A mesh with every array: `faceCorners` gives each face's corner count;
// the corner indices differ from corner to corner and array to array.
Mesh* RichMesh(int seed, std::initializer_list<int32_t> faceCorners);

// A scene with two of every record, tracks on several lists of a node.
Scene* RichScene();

// A mesh and a material with the initial values of the OBJ reader's.
Mesh* ReaderMesh();
Material* ReaderMaterial();
