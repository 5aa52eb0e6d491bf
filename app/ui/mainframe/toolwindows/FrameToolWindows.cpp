/*
 * Works out slice preview steps and turns three points into a coordinate frame and its 4x4 matrix,
 * keeping no state between calls. PointsSpanAFrame is the check to make before
 * FrameFromThreePoints, which returns a frame even for points on one line. FrameTransform turns
 * the frame into a matrix that Multiply can chain with others.
 */
#include "ui/mainframe/toolwindows/FrameToolWindows.h"

#include <algorithm>
#include <cmath>

namespace FrameTools {

SlicePosition StepSlicePosition(SlicePosition position, int direction)
{
    if (position.layerMode) {
        // Computed in 64 bits so a large step cannot overflow before the clamp. From layer 8 with
        // last layer 10 and step 5, forward gives 13, kept as 10, and back gives 3. A negative
        // last layer counts as 0, since clamp needs ordered bounds.
        const int64_t next = int64_t(position.layer) + int64_t(direction) * position.step;
        position.layer = int32_t(std::clamp<int64_t>(next, 0, std::max<int32_t>(position.lastLayer, 0)));
    } else {
        position.height += direction * position.step * position.factor;
    }
    return position;
}

namespace {

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vector3 Normalised(const Vector3& v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length < std::ldexp(1.0, -26))
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

CoordinateFrame FrameFromThreePoints(const Vector3& a, const Vector3& b, const Vector3& c)
{
    CoordinateFrame frame;
    frame.origin = a;
    frame.xAxis = Normalised(Minus(b, a));
    // c only fixes the plane and y's side: a (0,0,0), b (2,0,0), c (1,3,0) give z (0,0,1) and y
    // (0,1,0).
    frame.zAxis = Normalised(Cross(Minus(b, a), Minus(c, a)));
    frame.yAxis = Normalised(Cross(frame.zAxis, frame.xAxis));
    return frame;
}

bool PointsSpanAFrame(const Vector3& a, const Vector3& b, const Vector3& c)
{
    auto length = [](const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    const double ab = length(Minus(b, a)), ac = length(Minus(c, a));
    // The floor of 1.0 keeps the tolerance above zero for points near the origin.
    const double scale = std::max({length(a), length(b), length(c), 1.0});
    constexpr double kTolerance = 1e-9;
    // Written as negated comparisons so that a NaN distance is rejected too.
    if (!(ab > kTolerance * scale) || !(ac > kTolerance * scale))
        return false;
    // The sine of the angle at a.
    return length(Cross(Minus(b, a), Minus(c, a))) > kTolerance * ab * ac;
}

Matrix4 FrameTransform(const CoordinateFrame& frame)
{
    Matrix4 m{};
    for (int row = 0; row < 3; ++row) {
        m[row * 4 + 0] = frame.xAxis[row];
        m[row * 4 + 1] = frame.yAxis[row];
        m[row * 4 + 2] = frame.zAxis[row];
        m[row * 4 + 3] = frame.origin[row];
    }
    m[15] = 1;
    return m;
}

Matrix4 Multiply(const Matrix4& left, const Matrix4& right)
{
    Matrix4 m{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                m[row * 4 + column] += left[row * 4 + k] * right[k * 4 + column];
    return m;
}

} // namespace FrameTools
