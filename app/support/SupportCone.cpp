/*
 * Turns a cone given by tip, base and radii into a mesh, either as a solid or as a line graph for
 * preview. BuildSolid makes rings of points with one shared chord count, joins neighbouring rings
 * with bands and rounds both ends with domes. It depends on the builder returning the same mesh
 * point for the same position, which is what closes the seams. BuildPreviewGraph adds only edges:
 * octagons at the ends, the axis between them and, if set, an upright below the foot.
 */
#include "support/SupportCone.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/modelling/MStlShapeBuilder.h"
#include "machines/support/SupportParameters.h"
#include "common/MInternalUnits.h"
#include "support/MSupportSurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// n + 1 points of a circle at the centre's height, clockwise seen from above; the last lies
// on the first. Points at one integer position are one mesh point.
using Ring = std::vector<MStlPoint*>;
Ring MakeRing(MStlShapeBuilder& builder, uint32_t n, double cx, double cy, double cz, double r)
{
    Ring ring;
    ring.reserve(n + 1);
    for (uint32_t i = 0; i <= n; ++i) {
        // i % n makes the last angle exactly 0 again, so the last point coincides with the first;
        // n must not be 0. Truncating the offset rather than the sum keeps the ring symmetrical
        // about its centre: r = 100 at 45 degrees gives 70 on both sides.
        const double a = -2 * kPi * double(i % n) / double(n);
        ring.push_back(builder.MeshPoint(cx + std::trunc(r * std::cos(a)), cy + std::trunc(r * std::sin(a)),
                                         std::trunc(cz)));
    }
    return ring;
}

// The band between two rings, the higher one first: outward for clockwise rings. Triangles
// on coincident points are refused by the mesh.
void Stitch(MStlBase& mesh, const Ring& high, const Ring& low)
{
    // Both rings must have the same number of points, as one index runs through both.
    for (size_t i = 0; i + 1 < low.size(); ++i) {
        mesh.AddTriangle(low[i], high[i], low[i + 1]);
        mesh.AddTriangle(high[i + 1], low[i + 1], high[i]);
    }
}

// A fan from the ring's centre facing up or down.
void Cap(MStlShapeBuilder& builder, MStlBase& mesh, const Ring& ring, double cx, double cy, double cz, bool up)
{
    MStlPoint* c = builder.MeshPoint(cx, cy, std::trunc(cz));
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        if (up)
            mesh.AddTriangle(c, ring[i + 1], ring[i]);
        else
            mesh.AddTriangle(c, ring[i], ring[i + 1]);
    }
}

// Nine rings every 10 degrees over a quarter circle of radius r from the given ring up
// (s = +1) or down (s = -1), closed at the pole.
void Dome(MStlShapeBuilder& builder, MStlBase& mesh, const Ring& start, uint32_t n, double cx, double cy, double cz,
          double r, int s)
{
    Ring previous = start;
    for (int k = 1; k <= 9; ++k) {
        const double a = k * 10.0 * kPi / 180;
        // The ninth ring has radius 0, so its points fall together and the last band narrows to a
        // fan. For r = 100 the third ring has radius 86.6 and lies 50 from the centre's height.
        const double rk = k == 9 ? 0.0 : r * std::cos(a);
        const double z = cz + s * r * std::sin(a);
        Ring ring = MakeRing(builder, n, cx, cy, z, rk);
        // Stitch wants the higher ring first, which is the new one on the way up and the previous
        // one on the way down; swapped, the triangles would face inward.
        if (s > 0)
            Stitch(mesh, ring, previous);
        else
            Stitch(mesh, previous, ring);
        previous = std::move(ring);
    }
    Cap(builder, mesh, previous, cx, cy, cz + s * r, s > 0);
}

} // namespace

SupportCone::SupportCone()
    : tip{0, 0, 0}, base{0, 0, 0}, tipRadius(0), baseRadius(0),
      tolerance(int32_t(std::trunc(std::trunc(StdBase::MInternalUnits::Get()) * 0.1))), baseRadiusFromAngle(false),
      preview(false), angle(0.0f)
{
}

double SupportCone::BaseRadiusFromAngle() const
{
    // An angle near zero or below gives a base as wide as the tip.
    if (angle < 0.001f)
        return tipRadius;
    const double dx = double(tip[0]) - base[0], dy = double(tip[1]) - base[1], dz = double(tip[2]) - base[2];
    // The angle is in degrees and is applied to the straight distance from tip to base: tip radius
    // 50, distance 1000 and 30 degrees give 550.
    return tipRadius + std::sqrt(dx * dx + dy * dy + dz * dz) * std::sin(angle * kPi / 180);
}

uint32_t SupportCone::RingChordCount() const
{
    const double rb = baseRadiusFromAngle ? BaseRadiusFromAngle() : double(baseRadius);
    // Chords are counted per quarter circle, so the total is a multiple of 4. The larger need
    // decides for both ends, because Stitch pairs the rings point by point: 3 and 5 give 20.
    return 4 * std::max(ChordCountForArc(kPi / 2, rb, tolerance), ChordCountForArc(kPi / 2, tipRadius, tolerance));
}

void SupportCone::BuildSolid(MStlBase& mesh, const MSupportSurface* surface) const
{
    mesh.Clear(true);
    const double rb = baseRadiusFromAngle ? BaseRadiusFromAngle() : double(baseRadius);
    const double rt = tipRadius;
    const double f = surface ? surface->parameters.surfaceOffset.LowerOffset : 0;
    const uint32_t n = RingChordCount();
    MStlShapeBuilder builder(&mesh);
    const double bx = base[0], by = base[1], bz = base[2];
    const Ring b0 = MakeRing(builder, n, bx, by, bz, rb);
    const Ring b1 = MakeRing(builder, n, bx, by, bz - f, rb);
    // Without an offset both base rings are the same points and there is no band to add.
    if (f > 0)
        Stitch(mesh, b0, b1);
    const double tipZ = tip[2] - 0.1 * StdBase::MInternalUnits::Get();
    const Ring t = MakeRing(builder, n, tip[0], tip[1], tipZ, rt);
    // The dome gets the truncated height because MakeRing truncates the starting ring's height as
    // well; both then share one centre.
    Dome(builder, mesh, t, n, tip[0], tip[1], std::trunc(tipZ), rt, +1);
    Dome(builder, mesh, b1, n, bx, by, std::trunc(bz - f), rb, -1);
    // The tip ring is passed as the higher one, so the mantle faces outward for a tip above the
    // base.
    Stitch(mesh, t, b0);
    mesh.Update(0xffff);
    mesh.SetName(L"Cone");
}

void SupportCone::BuildPreviewGraph(const MSupportSurface& surface, MStlBase& mesh) const
{
    const SupportBuildParameters& p = surface.parameters;
    const double d = p.cone.Direction != 0 ? -1.0 : 1.0;
    const double g = p.angulation.Bottom;
    MStlGraphEdgeList& edges = mesh.GetGraphFeature()->NewGraph()->GetEdges();
    const auto point = [&](double x, double y, double z) {
        const double xyz[3] = {x, y, z};
        return mesh.AddPoint(xyz);
    };
    const auto edge = [&](MStlPoint* a, MStlPoint* b) {
        // Missing points and edges from a point to itself are skipped.
        if (a && b && a != b)
            edges.AddEdge(a, b);
    };
    const auto octagon = [&](const double c[3], double r) {
        MStlPoint* ring[8];
        for (int i = 0; i < 8; ++i) {
            const double a = 45.0 * i * kPi / 180;
            ring[i] = point(c[0] - r * std::sin(a), c[1] + r * std::cos(a), c[2]);
        }
        for (int i = 0; i < 8; ++i)
            edge(ring[i], ring[(i + 1) % 8]);
    };
    const double tipPoint[3] = {double(tip[0]), double(tip[1]), tip[2] + d * p.surfaceOffset.UpperOffset};
    // The foot stands g above the offset base, and the lowered octagon below takes g off again.
    // With base height 100, lower offset 20, g = 50 and d = 1, the foot is at 130 and the lowered
    // octagon at 80.
    const double foot[3] = {double(base[0]) + p.angulation.ShiftX, double(base[1]) + p.angulation.ShiftY,
                            base[2] - d * p.surfaceOffset.LowerOffset + g};
    MStlPoint* P = point(tipPoint[0], tipPoint[1], tipPoint[2]);
    MStlPoint* Q = point(foot[0], foot[1], foot[2]);
    edge(Q, P);
    octagon(foot, baseRadius);
    octagon(tipPoint, tipRadius);
    if (g != 0) {
        const double lowered[3] = {foot[0], foot[1], foot[2] - g};
        edge(point(lowered[0], lowered[1], lowered[2]), Q);
        octagon(lowered, baseRadius);
    }
}
