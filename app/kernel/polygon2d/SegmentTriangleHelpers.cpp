#include "kernel/polygon2d/SegmentTriangleHelpers.h"
#include "kernel/geometry/VectorMath.h"

void SegmentClosestParameters(const MMPoint3d<double>& p0, double& u, const MMPoint3d<double>& q0, double& s,
                              const MMPoint3d<double>& q1, const MMPoint3d<double>& p1)
{
    const MMPoint3d<double> d1 = q1 - q0, d2 = p1 - p0, w = q0 - p0;
    const double a = DotProduct(d2, d2), b = DotProduct(d2, d1), c = DotProduct(d1, d1);
    const double det = a * c - b * b;
    if (det < geo::kZeroLength) {
        if (a < c) {
            s = ProjectionParameterOnLine(q1, q0, p0);
            u = 0;
        } else {
            s = 0;
            u = ProjectionParameterOnLine(p1, p0, q0);
        }
        return;
    }
    const double e = DotProduct(w, d2), f = DotProduct(w, d1);
    s = (e * b - f * a) / det;
    u = (e * c - f * b) / det;
}

namespace {

MMPoint3d<double> Clamped(const MMPoint3d<double>& from, const MMPoint3d<double>& to, double t)
{
    if (t <= 0)
        return from;
    if (t >= 1)
        return to;
    return from * (1 - t) + to * t;
}

} // namespace

double SegmentSquaredDistance(const MMPoint3d<double>& a1, MMPoint3d<double>* pointOnB, const MMPoint3d<double>& b1,
                              const MMPoint3d<double>& b0, const MMPoint3d<double>& a0)
{
    double s = 0, u = 0;
    SegmentClosestParameters(a0, u, b0, s, b1, a1);
    const MMPoint3d<double> onB = Clamped(b0, b1, s);
    const MMPoint3d<double> onA = Clamped(a0, a1, u);
    if (pointOnB)
        *pointOnB = onB;
    return VectorLength2(onB - onA);
}
