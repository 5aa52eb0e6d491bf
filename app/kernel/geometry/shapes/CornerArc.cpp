/*
 * Replaces a polyline corner by points on a tangent arc. Compute measures the turn, shrinks the
 * radius to fit both segments, asks for a chord count, then samples the arc about its centre. It
 * resets the results first, so an early return leaves the corner as the single point.
 */
#include "kernel/geometry/shapes/CornerArc.h"

#include <algorithm>
#include <cmath>
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/shapes/MMArc.h"

namespace {

constexpr double kPi = 3.141592653589793;

MMPoint3d<double> Scaled(MMPoint3d<double> v, double length)
{
    const double l = VectorLength(v);
    return l > 0.0 ? v * (length / l) : v;
}

} // namespace

int CornerArcSegmentCount(double angle, double radius, double tolerance)
{
    if (tolerance == 0.0)
        tolerance = 1.0;
    if (radius == 0.0)
        return 1;
    if (!std::isfinite(angle) || !std::isfinite(radius) || !std::isfinite(tolerance))
        return 0;
    const double cosine = (radius - tolerance) / radius;
    // Past the diameter the chord may span anything; the arc cosine stays in its domain.
    const bool anyChord = !(cosine >= -1.0 && cosine <= 1.0);
    const double chordAngle = 2.0 * std::acos(std::clamp(cosine, -1.0, 1.0));
    const double count = std::fabs(angle) / chordAngle + 0.5;
    // Comparing before the conversion keeps a huge or infinite count out of int. Radius 0.5,
    // tolerance 0.01 and a right angle give 3.92 + 0.5, so 4 chords.
    int n = count >= kMaxArcSegments ? kMaxArcSegments : int(count);
    if (anyChord)
        n = std::max(n, 1);
    return n;
}

void CornerArc::Compute()
{
    m_segments = 0;
    m_points[0] = corner;
    m_radius = radius;
    m_angle = 0.0;
    m_centre = corner;

    MMPoint3d<double> u = corner - previous, v = next - corner;
    const double lengthU = VectorLength(u), lengthV = VectorLength(v);
    if (!(lengthU > 0.0) || !(lengthV > 0.0))
        return;
    u = u * (1.0 / lengthU);
    v = v * (1.0 / lengthV);
    const MMPoint3d<double> n = Cross(u, v);
    const double sine = VectorLength(n);
    if (!(sine > 0.0))
        return;
    const double s = std::clamp(sine, -1.0, 1.0);
    // The arc sine stops at a right angle; the dot product's sign tells the sharper turns apart.
    m_angle = DotProduct(u, v) > 0.0 ? std::asin(s) : kPi - std::asin(s);

    const double halfTan = std::tan(m_angle / 2.0);
    // Twice the tangent length, so comparing it with a whole segment limits the arc to half. A
    // right-angle turn with radius 0.5 and a segment of 0.5 gives t = 1 and shrinks the radius to
    // 0.25.
    double t = 2.0 * m_radius * halfTan;
    if (t > lengthU) {
        m_radius = lengthU / (2.0 * halfTan);
        t = lengthU;
    }
    if (lengthV < t) {
        m_radius = lengthV / (2.0 * halfTan);
        t = lengthV;
    }

    const int k = CornerArcSegmentCount(m_angle, m_radius, tolerance);
    if (k <= 0)
        return;
    const MMPoint3d<double> e1 = Scaled(Cross(u, n), m_radius);
    const MMPoint3d<double> e3 = Scaled(Cross(n, e1), m_radius);
    m_centre = corner - Scaled(Cross(u + v, n), m_radius / std::sin((kPi - m_angle) / 2.0));
    // The vector only grows, so the valid points are counted by m_segments, not by its size.
    if (m_points.size() < size_t(k) + 1)
        m_points.resize(size_t(k) + 1);
    m_segments = k;
    for (int i = 0; i <= k; ++i) {
        const double phi = m_angle * i / k;
        m_points[size_t(i)] = m_centre + Scaled(e1 * std::cos(phi) + e3 * std::sin(phi), m_radius);
    }
}
