// The runtime's camera: the first one it offers frames the scene, and the
// record it is handed back (property 10) is what it draws with.
//
// The record's `viewMatrix` is the camera's placement, row by row: rows 0,
// 1 and 2 are its right, up and backward axes in scene coordinates (it looks
// along minus row 2) and row 3 is its position. `fieldOfView` is the angle in
// radians across the image's smaller dimension. Points nearer than
// `nearDistance` or farther than `farDistance` along the view are not drawn;
// a near distance of 0 or less, as a camera inside the scene's box gets from
// the bridge, is replaced by a small share of the scene's depth.
#pragma once

#include "platform/runtime/core/scene/prepared_scene.h"
#include "protocol/runtime_records.h"

namespace rt3d {

// A three-quarter view from the front (the scene's -Y side), a little from
// the right and above, with +Z up, placed so that every position of the
// bounds projects within 90% of the field of view across the image's
// smaller side, touching that share's edges on one axis and centred on both.
CameraRecord FramingCamera(const Bounds& bounds);

// The directions along which the positions that decide the framing are the
// outermost: one per edge of the view (left, right, bottom, top), the edge's
// outward axis plus the tangent of the framed half field of view times the
// backward axis. A point lies in the view, with the camera at distance D
// from the centre and shifted s sideways, when its reach along each of
// these is within D times that tangent (plus or minus s): the four
// outermost positions decide the fit for every other.
void FramingSupport(double (&directions)[kFramingEdges][3]);

struct View {
    F3 position, right, up, back;
    float focal = 1;           // pixels per unit of tangent
    float centreX = 0, centreY = 0;  // the image's centre in pixels
    float nearDistance = 1, farDistance = 1e30f;
};

// What the renderer draws with for a record and an image size, in scene
// coordinates less `origin` (the prepared scene's). An unusable record (no
// orientation, non-finite values) gives the framing camera's view.
View ViewOf(const CameraRecord& record, int width, int height, const Bounds& bounds, const double (&origin)[3]);

// Equal views give equal pictures; the renderer keeps its binned triangles
// while the view stays equal.
bool operator==(const View& a, const View& b);

}  // namespace rt3d
