#pragma once
// A coordinate frame as a single-precision transform: the X, Y and Z axes are the columns
// of the rotation and the rows of its inverse, the origin is the translation. The
// alignment of coordinate systems, the user coordinate systems and the older project
// files move frames through these two operations.
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/transforms/MMFloatTransform.h"

struct MCoordinateFrame : MMFloatTransform {
    MCoordinateFrame() { SetIdentity(); }

    MMPoint3d<double> Origin() const { return {translation[0], translation[1], translation[2]}; }
    // Axis 0, 1 or 2 (a column of the rotation).
    MMPoint3d<double> Axis(int i) const { return {linear[0][i], linear[1][i], linear[2][i]}; }
};

// The three axes as the columns of the rotation and the rows of its inverse.
void SetFrameAxes(MMFloatTransform& frame, const float x[3], const float y[3], const float z[3]);

// origin <- R.origin + t, each axis <- R.axis; the matrix and its inverse are rebuilt from
// the turned axes.
void TransformFrame(MCoordinateFrame& frame, const MMFloatTransform& t);

// Turns the frame about the centre by the angles in degrees about x, then y, then z.
void RotateFrame(MCoordinateFrame& frame, float cx, float cy, float cz, float ax, float ay, float az);
