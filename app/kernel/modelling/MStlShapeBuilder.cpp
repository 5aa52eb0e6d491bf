#include "kernel/modelling/MStlShapeBuilder.h"

#include <algorithm>
#include <cmath>

#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/CornerArc.h"

namespace {

using P3 = MMPoint3d<double>;

// Any vector of some length to unit length (the library's normaliser stops at a floor).
P3 Unit(const P3& a)
{
    const double length = VectorLength(a);
    return length > 0.0 ? a * (1.0 / length) : a;
}

} // namespace

uint32_t ChordCountForArc(double angle, double radius, double tolerance)
{
    // The signs say nothing about the circle: a negative radius or tolerance is its size.
    // The corner arcs count the same way, but answer 0 for numbers that are no size at all.
    return uint32_t(std::max(1, CornerArcSegmentCount(angle, std::fabs(radius), std::fabs(tolerance))));
}

MPositionDirection ComputeSweepFrame(const MMPoint3d<double>* previous, const MMPoint3d<double>& point,
                                     const MMPoint3d<double>* next)
{
    MPositionDirection frame;
    frame.position[0] = point.x, frame.position[1] = point.y, frame.position[2] = point.z;
    if (!previous && !next)
        return frame;
    P3 in = previous ? point - *previous : *next - point;
    P3 out = next ? *next - point : in;
    if (DotProduct(in, in) == 0.0 || DotProduct(out, out) == 0.0)
        return frame;
    in = Unit(in);
    out = Unit(out);
    P3 v = Cross(in, out);
    const double s = std::clamp(VectorLength(v), -1.0, 1.0);
    const double bend = DotProduct(in, out) < 0.0 ? M_PI - std::asin(s) : std::asin(s);
    if (s == 0.0) {
        // A straight run bends about any axis across it.
        if (in.x != 0.0)
            v = {-in.y / in.x, 1.0, 0.0};
        else if (in.y != 0.0)
            v = {1.0, -in.x / in.y, 0.0};
        else
            v = {1.0, 0.0, 0.0};
    }
    v = Unit(v);
    const P3 sum = in + out;
    P3 u{0.0, 0.0, 0.0};
    if (sum.x != 0.0 || sum.y != 0.0)
        u = Unit(Cross(sum, v)) * (1.0 / std::cos(bend / 2.0));
    const P3 columns[2] = {u, v};
    for (int c = 0; c < 2; ++c) {
        frame.matrix[0][c] = columns[c].x;
        frame.matrix[1][c] = columns[c].y;
        frame.matrix[2][c] = columns[c].z;
    }
    return frame;
}
