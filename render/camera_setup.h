// Fits the runtime's camera to the scene it has read: the camera's pose is
// read back, its orientation re-derived from position and Euler angles, and
// near and far distances set so that the whole bounding box lies between
// them. The camera travels as a CameraRecord through property 10, the box
// as six doubles through property 35.
#pragma once

#include <array>

#include "protocol/runtime_records.h"
#include "render/renderer.h"

// Position, then rotations about x, y and z in degrees.
struct CameraPose {
    double x, y, z;
    double rotationX, rotationY, rotationZ;
};

struct CameraReading {
    CameraPose pose;
    double fieldOfView;  // degrees
};

// All of these do nothing (or answer zeros) without an instance.
void SetUpInitialView(Renderer* renderer);
CameraReading ReadCamera(Renderer* renderer);
void ReadSceneBounds(Renderer* renderer);
void SetUpCamera(Renderer* renderer, const CameraPose& pose, double fieldOfView, double scale);

// Row by row, row 3 the position. MatrixToPose undoes PoseToMatrix while the
// cosine of the rotation about y exceeds 0.005 and the rotations about x and
// z lie within ±180 degrees.
std::array<double, 16> PoseToMatrix(const CameraPose& pose);
CameraPose MatrixToPose(const double (&matrix)[16]);

// The record as the bridge fills it before the runtime does.
CameraRecord InitialCameraRecord();
