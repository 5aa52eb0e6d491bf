/*
 * Moves coordinate frames: RotateFrame builds a turn about a centre and passes it to
 * TransformFrame, which carries the origin and axes over and stores the axes through SetFrameAxes.
 */
#include "kernel/geometry/alignment/MCoordinateFrame.h"

void SetFrameAxes(MMFloatTransform& frame, const float x[3], const float y[3], const float z[3])
{
    const float* axes[3] = {x, y, z};
    frame.valid = true;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i) {
            frame.linear[i][axis] = axes[axis][i];
            // The transpose stands in for the inverse, which holds only for perpendicular axes of
            // unit length; nothing here normalises them.
            frame.inverseLinear[axis][i] = axes[axis][i];
        }
}

void TransformFrame(MCoordinateFrame& frame, const MMFloatTransform& t)
{
    float origin[3], axes[3][3];
    MultiplyF(origin, t.linear, frame.translation);
    for (int i = 0; i < 3; ++i)
        frame.translation[i] = origin[i] + t.translation[i];
    for (int axis = 0; axis < 3; ++axis) {
        const float column[3] = {frame.linear[0][axis], frame.linear[1][axis], frame.linear[2][axis]};
        MultiplyF(axes[axis], t.linear, column);
    }
    // Stored only after all three columns are read, since this overwrites them.
    SetFrameAxes(frame, axes[0], axes[1], axes[2]);
}

void RotateFrame(MCoordinateFrame& frame, float cx, float cy, float cz, float ax, float ay, float az)
{
    MMFloatTransform turn;
    const float centre[3] = {cx, cy, cz};
    turn.SetRotationFromAngles(ax, ay, az, centre);
    TransformFrame(frame, turn);
}
