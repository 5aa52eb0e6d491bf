/*
 * Turns two points and the prop sizes into geometry in three steps: a profile of widths along the
 * axis, rings of corners placed round that axis, and triangles joining neighbouring rings.
 * BuildPropMesh takes its rings from PlacePropShape, which calls BuildPropProfile, so the mesh
 * follows what those two decide. Nothing is kept between calls. The corner order in Ring and the
 * right-handed axes of AxisFrame together decide which way the triangles face.
 */
#include "ui/tooldialogs/supports/PropGeometry.h"

#include <cmath>

#include "kernel/mesh/core/MStlBase.h"

namespace PropGeneration {

namespace {

constexpr double kEighthTurn = 0.39269908169872414; // pi / 8
const double kTiny = std::ldexp(1.0, -26);

double Dot(const MMPoint3d<double>& a, const MMPoint3d<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

PropProfile BuildPropProfile(double length, bool startSection, bool endSection, const PropParameters& parameters)
{
    const double s = parameters.strongThickness, t = parameters.endThickness;
    // Thicknesses less than one unit apart count as equal and drop the end sections, and the caps
    // with them: such a prop is flat at 0 and at L.
    const double e = std::fabs(t - s) < 1.0 ? 0.0 : double(parameters.endLength);
    const double a = startSection ? e : 0.0, b = endSection ? e : 0.0, L = length;
    PropProfile profile;
    auto& nodes = profile.nodes;
    // With L = 100, s = 10, t = 4, e = 20 and both sections, the width is 4 up to 20, 10 up to 80
    // and 4 up to 100, with tips at -2 and 102. Sections that exactly fill the length, 20 + 20
    // against 40, fail this test and give the thin strut.
    if (a + b < L) {
        const double ws = a >= 1.0 ? t : s, we = b >= 1.0 ? t : s;
        profile.startTip = a >= 1.0 ? -ws / 2 : 0.0;
        // Rings at 22.5, 45 and 67.5 degrees approximate the half-sphere. Widths are full while
        // offsets use the radius: for ws = 4 the first ring has width 1.53 at z = -1.85.
        if (a >= 1.0)
            for (int k = 1; k <= 3; ++k)
                nodes.push_back({-std::cos(k * kEighthTurn) * ws / 2, std::sin(k * kEighthTurn) * ws});
        nodes.push_back({0.0, ws});
        if (a >= 1.0) {
            // Two nodes at the same z form the flat step between the widths. They must stay in
            // axis order, because each ring is joined to the one before it.
            nodes.push_back({a, t});
            nodes.push_back({a, s});
        }
        if (b >= 1.0) {
            nodes.push_back({L - b, s});
            nodes.push_back({L - b, t});
        }
        nodes.push_back({L, we});
        if (b >= 1.0)
            for (int k = 1; k <= 3; ++k)
                nodes.push_back({L + std::sin(k * kEighthTurn) * we / 2, std::cos(k * kEighthTurn) * we});
        profile.endTip = b >= 1.0 ? L + we / 2 : L;
        return profile;
    }
    // No room for the end sections: one thin strut with caps.
    profile.startTip = -t / 2;
    // Both ends are capped here, even one whose section flag is false.
    for (int k = 1; k <= 3; ++k)
        nodes.push_back({-std::cos(k * kEighthTurn) * t / 2, std::sin(k * kEighthTurn) * t});
    nodes.push_back({0.0, t});
    nodes.push_back({L, t});
    for (int k = 1; k <= 3; ++k)
        nodes.push_back({L + std::sin(k * kEighthTurn) * t / 2, std::cos(k * kEighthTurn) * t});
    profile.endTip = L + t / 2;
    return profile;
}

namespace {

// Local X, Y and the axis onto the frame at `origin` whose third axis is `direction`.
MMTransformMatrix AxisFrame(const MMPoint3d<double>& origin, MMPoint3d<double> direction)
{
    const double length = std::sqrt(Dot(direction, direction));
    // A direction of almost no length stays unscaled, which avoids dividing by zero.
    if (length >= kTiny)
        direction = direction * (1.0 / length);
    MMPoint3d<double> x;
    PerpendicularVector(direction, x);
    const MMPoint3d<double>& d = direction;
    // This is the cross product of d and x, so x, y and d are right-handed. Swapping the factors
    // would mirror the rings and turn the triangles inside out.
    const MMPoint3d<double> y(d.y * x.z - d.z * x.y, d.z * x.x - d.x * x.z, d.x * x.y - d.y * x.x);
    MMTransformMatrix frame;
    frame.SetFromFrame(x, y, d, origin);
    return frame;
}

std::vector<MMPoint3d<double>> Ring(const MMTransformMatrix& frame, double width, double z, bool round)
{
    const auto place = [&frame](double px, double py, double pz) {
        MMPoint3d<double> out;
        frame.Transform(out, MMPoint3d<double>(px, py, pz), false);
        return out;
    };
    const double h = width / 2;
    // Both shapes run clockwise as seen from the end of the axis; BuildPropMesh's winding depends
    // on that.
    if (!round)
        return {place(h, h, z), place(h, -h, z), place(-h, -h, z), place(-h, h, z)};
    std::vector<MMPoint3d<double>> ring;
    for (int k = 0; k < 16; ++k)
        ring.push_back(place(std::sin(k * kEighthTurn) * h, std::cos(k * kEighthTurn) * h, z));
    return ring;
}

} // namespace

PropShape PlacePropShape(const MMPoint3d<double>& start, const MMPoint3d<double>& end, bool startSection,
                         bool endSection, const PropParameters& parameters)
{
    const MMPoint3d<double> d = end - start;
    const MMTransformMatrix frame = AxisFrame(start, d);
    const PropProfile profile = BuildPropProfile(std::sqrt(Dot(d, d)), startSection, endSection, parameters);
    PropShape shape;
    frame.Transform(shape.startTip, MMPoint3d<double>(0, 0, profile.startTip), false);
    frame.Transform(shape.endTip, MMPoint3d<double>(0, 0, profile.endTip), false);
    for (const PropProfile::Node& node : profile.nodes)
        shape.rings.push_back(Ring(frame, node.width, node.z, parameters.round));
    return shape;
}

std::vector<MMPoint3d<double>> PropEndOutline(const MMPoint3d<double>& centre, const MMPoint3d<double>& direction,
                                              double width, bool round)
{
    return Ring(AxisFrame(centre, direction), width, 0.0, round);
}

void BuildPropMesh(MStlBase& mesh, const MMPoint3d<double>& start, const MMPoint3d<double>& end, bool startSection,
                   bool endSection, const PropParameters& parameters)
{
    const PropShape shape = PlacePropShape(start, end, startSection, endSection, parameters);
    if (shape.rings.empty())
        return;
    const auto add = [&mesh](const MMPoint3d<double>& p) {
        const double xyz[3] = {p.x, p.y, p.z};
        return mesh.AddPoint(xyz);
    };
    // Corner i of one ring is joined to corner i of the next, so the rings must have equal corner
    // counts.
    const size_t n = shape.rings.front().size();
    std::vector<MStlPoint*> c(n), r(n);
    MStlPoint* tip = add(shape.startTip);
    for (size_t i = 0; i < n; ++i)
        c[i] = add(shape.rings.front()[i]);
    for (size_t i = 1; i < n; ++i)
        mesh.AddTriangle(tip, c[i - 1], c[i]);
    mesh.AddTriangle(tip, c[n - 1], c[0]);
    for (size_t ring = 1; ring < shape.rings.size(); ++ring) {
        for (size_t i = 0; i < n; ++i)
            r[i] = add(shape.rings[ring][i]);
        for (size_t i = 1; i < n; ++i) {
            // Two triangles fill the strip between neighbouring corners. A round prop with both
            // end sections has 12 rings: 11 * 32 side triangles and 16 at each tip, 384 in all.
            mesh.AddTriangle(c[i - 1], r[i - 1], c[i]);
            mesh.AddTriangle(c[i], r[i - 1], r[i]);
        }
        mesh.AddTriangle(c[n - 1], r[n - 1], c[0]);
        mesh.AddTriangle(c[0], r[n - 1], r[0]);
        // The ring just added becomes the previous one, so its points are shared by the next strip
        // instead of being added again.
        c.swap(r);
    }
    tip = add(shape.endTip);
    // The corners are taken in reverse compared with the start tip, so that this end faces
    // outwards too.
    for (size_t i = 1; i < n; ++i)
        mesh.AddTriangle(tip, c[i], c[i - 1]);
    mesh.AddTriangle(tip, c[0], c[n - 1]);
}

} // namespace PropGeneration
