#include "kernel/modelling/MStlShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

struct V3 {
    double x, y, z;
};

V3 Sub(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3 Cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

V3 Scaled(const V3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

V3 Normalised(const V3& a)
{
    const double length = std::sqrt(Dot(a, a));
    return length > 0.0 ? Scaled(a, 1.0 / length) : a;
}

} // namespace

uint32_t ChordCountForArc(double angle, double radius, double tolerance)
{
    if (radius == 0.0)
        return 1;
    // The signs say nothing about the circle: a negative radius or tolerance is its size.
    const double r = std::fabs(radius);
    const double t = tolerance == 0.0 ? 1.0 : std::fabs(tolerance);
    // Beyond twice the radius the cosine would leave its range: one chord spans the most.
    const double halfStep = std::acos(std::clamp((r - t) / r, -1.0, 1.0));
    const double chords = std::trunc(std::fabs(angle) / (2.0 * halfStep) + 0.5);
    if (std::isnan(chords))
        return 1;
    if (chords >= double(kMaxArcChords))
        return kMaxArcChords;
    return std::max<uint32_t>(1, uint32_t(chords));
}

MPositionDirection ComputeSweepFrame(const MMPoint3d<double>* previous, const MMPoint3d<double>& point,
                                     const MMPoint3d<double>* next)
{
    MPositionDirection frame;
    frame.position[0] = point.x, frame.position[1] = point.y, frame.position[2] = point.z;
    if (!previous && !next)
        return frame;
    V3 in = previous ? Sub(point, *previous) : Sub(*next, point);
    V3 out = next ? Sub(*next, point) : in;
    if (Dot(in, in) == 0.0 || Dot(out, out) == 0.0)
        return frame;
    in = Normalised(in);
    out = Normalised(out);
    V3 v = Cross(in, out);
    const double s = std::clamp(std::sqrt(Dot(v, v)), -1.0, 1.0);
    const double bend = Dot(in, out) < 0.0 ? M_PI - std::asin(s) : std::asin(s);
    if (s == 0.0) {
        // A straight run bends about any axis across it.
        if (in.x != 0.0)
            v = {-in.y / in.x, 1.0, 0.0};
        else if (in.y != 0.0)
            v = {1.0, -in.x / in.y, 0.0};
        else
            v = {1.0, 0.0, 0.0};
    }
    v = Normalised(v);
    const V3 sum = {in.x + out.x, in.y + out.y, in.z + out.z};
    V3 u = {0.0, 0.0, 0.0};
    if (sum.x != 0.0 || sum.y != 0.0)
        u = Scaled(Normalised(Cross(sum, v)), 1.0 / std::cos(bend / 2.0));
    const V3 columns[2] = {u, v};
    for (int c = 0; c < 2; ++c) {
        frame.matrix[0][c] = columns[c].x;
        frame.matrix[1][c] = columns[c].y;
        frame.matrix[2][c] = columns[c].z;
    }
    return frame;
}
