// The solid of a sweep: a round tube of the sweep's radius along its polyline, lying in the
// editor's plane at the sweep's level. Each polyline point carries a ring of the tube in the
// plane that halves the turn there (stretched so that the tube keeps its radius on both
// sides); an open tube is closed by flat ends, a closed one joins its last ring to its first.
// A rounded sweep first replaces its corners by arcs of the rounding radius.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tooling/model/objects/Holes.h"

namespace {

using P2 = std::array<double, 2>;

P2 Sub(P2 a, P2 b) { return {a[0] - b[0], a[1] - b[1]}; }
P2 Add(P2 a, P2 b) { return {a[0] + b[0], a[1] + b[1]}; }
P2 Scale(P2 a, double s) { return {a[0] * s, a[1] * s}; }
double Dot(P2 a, P2 b) { return a[0] * b[0] + a[1] * b[1]; }
double Cross(P2 a, P2 b) { return a[0] * b[1] - a[1] * b[0]; }
double Length(P2 a) { return std::hypot(a[0], a[1]); }
P2 Unit(P2 a) { return Scale(a, 1.0 / Length(a)); }

// Points closer than one unit to the one before are one point; a closed path's last point
// on its first goes.
std::vector<P2> CleanPath(std::vector<P2> path, bool closed)
{
    std::vector<P2> out;
    for (const P2& p : path)
        if (out.empty() || Length(Sub(p, out.back())) >= 1.0)
            out.push_back(p);
    if (closed && out.size() > 1 && Length(Sub(out.front(), out.back())) < 1.0)
        out.pop_back();
    return out;
}

// Each corner an arc of the radius tangent to both of its sides, its chords within the
// tolerance; an arc takes at most half of each side, its radius shrunk to fit.
std::vector<P2> RoundCorners(const std::vector<P2>& path, bool closed, double radius, double tolerance)
{
    const size_t n = path.size();
    std::vector<P2> out;
    for (size_t i = 0; i < n; ++i) {
        const P2 at = path[i];
        if (!closed && (i == 0 || i + 1 == n)) {
            out.push_back(at);
            continue;
        }
        const P2 before = path[(i + n - 1) % n], after = path[(i + 1) % n];
        const P2 d0 = Unit(Sub(at, before)), d1 = Unit(Sub(after, at));
        const double turn = std::atan2(Cross(d0, d1), Dot(d0, d1));
        const double half = 0.5 * std::fabs(turn);
        if (half < 1e-9 || half > 0.5 * std::numbers::pi - 1e-6) {
            out.push_back(at);
            continue;
        }
        double r = radius, reach = r * std::tan(half);
        const double room = 0.5 * std::min(Length(Sub(at, before)), Length(Sub(after, at)));
        if (reach > room)
            reach = room, r = reach / std::tan(half);
        const P2 start = Sub(at, Scale(d0, reach));
        const double left = turn > 0 ? 1.0 : -1.0;
        const P2 centre = Add(start, Scale(P2{-d0[1] * left, d0[0] * left}, r));
        double step = 0;
        const int32_t full = MHole::ComputeCircleSegments(ToolingRound(r), tolerance, 4, step);
        const int pieces = full > 0 ? std::max(1, int(std::ceil(std::fabs(turn) / (2 * std::numbers::pi) * full))) : 1;
        const P2 v = Sub(start, centre);
        for (int k = 0; k <= pieces; ++k) {
            const double phi = turn * k / pieces, c = std::cos(phi), s = std::sin(phi);
            out.push_back(Add(centre, P2{v[0] * c - v[1] * s, v[0] * s + v[1] * c}));
        }
    }
    return out;
}

double SegmentDistance(P2 a, P2 b, P2 c, P2 d)
{
    const auto toSegment = [](P2 p, P2 s, P2 e) {
        const P2 se = Sub(e, s);
        const double t = std::clamp(Dot(Sub(p, s), se) / Dot(se, se), 0.0, 1.0);
        return Length(Sub(p, Add(s, Scale(se, t))));
    };
    const double d1 = Cross(Sub(b, a), Sub(c, a)), d2 = Cross(Sub(b, a), Sub(d, a));
    const double d3 = Cross(Sub(d, c), Sub(a, c)), d4 = Cross(Sub(d, c), Sub(b, c));
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    return std::min({toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b), toSegment(d, a, b)});
}

// Whether the tube of the radius stays clear of itself: no corner turns back so far that the
// tube folds on its inner side, and parts of the path that lie apart along it keep more than
// the tube's width between them.
bool TubeIsClear(const std::vector<P2>& path, bool closed, double radius)
{
    const size_t n = path.size(), segments = closed ? n : n - 1;
    std::vector<double> length(segments), miter(n, 0.0);
    for (size_t s = 0; s < segments; ++s)
        length[s] = Length(Sub(path[(s + 1) % n], path[s]));
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n))
            continue;
        const P2 d0 = Unit(Sub(path[i], path[(i + n - 1) % n])), d1 = Unit(Sub(path[(i + 1) % n], path[i]));
        const double cosHalf = std::sqrt(std::max(0.0, 0.5 * (1 + Dot(d0, d1))));
        // Beyond a turn of 120 degrees the stretched ring reaches too far out.
        if (cosHalf < 0.5)
            return false;
        miter[i] = radius * std::sqrt(1 - cosHalf * cosHalf) / cosHalf;
    }
    for (size_t s = 0; s < segments; ++s)
        if (miter[s] + miter[(s + 1) % n] >= length[s])
            return false;
    std::vector<double> along(segments + 1, 0.0);
    for (size_t s = 0; s < segments; ++s)
        along[s + 1] = along[s] + length[s];
    const double total = along[segments];
    for (size_t s = 0; s < segments; ++s)
        for (size_t t = s + 2; t < segments; ++t) {
            double gap = along[t] - along[s + 1];
            if (closed)
                gap = std::min(gap, total - along[t + 1] + along[s]);
            if (gap < std::numbers::pi * radius)
                continue;
            if (SegmentDistance(path[s], path[(s + 1) % n], path[t], path[(t + 1) % n]) <= 2 * radius)
                return false;
        }
    return true;
}

} // namespace

std::vector<ToolingPoint3> MToolingSweep::ScenePoints() const
{
    std::vector<ToolingPoint3> points;
    if (side < 1 || side > 3)
        return points;
    const int h = side == 1 ? 1 : 0, v = side == 3 ? 1 : 2, depth = side - 1;
    // The level is kept negated along Y.
    const int32_t at = side == 2 ? (level == INT32_MAX ? INT32_MIN : -level) : level;
    points.reserve(outline.size());
    for (const ToolingPoint2& p : outline) {
        int32_t c[3] = {0, 0, 0};
        c[h] = p.x;
        c[v] = p.y;
        c[depth] = at;
        points.push_back({c[0], c[1], c[2]});
    }
    return points;
}

void MToolingSweep::BuildPart(CorvanCore::DataSet* dataSet)
{
    DeletePart();
    if (side < 1 || side > 3)
        return;
    const bool closed = modeFlag != 0;
    std::vector<P2> path;
    for (const ToolingPoint2& p : outline)
        path.push_back({double(p.x), double(p.y)});
    path = CleanPath(std::move(path), closed);
    if (pairTwoEnabled && paramC > 0 && path.size() > 2)
        path = CleanPath(RoundCorners(path, closed, paramC, paramD), closed);
    const double radius = paramA;
    double step = 0;
    const int32_t ring = MHole::ComputeCircleSegments(ToolingRound(radius), paramB, 8, step);
    if (ring < 3 || path.size() < (closed ? 3u : 2u) || !TubeIsClear(path, closed, radius))
        return;

    // The rings in the plane's coordinates and the depth off the level.
    const size_t n = path.size();
    std::vector<std::array<double, 3>> points;
    points.reserve(n * size_t(ring));
    for (size_t i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i + 1 == n);
        const P2 d0 = Unit(Sub(path[i], path[(i + n - 1) % n])), d1 = Unit(Sub(path[(i + 1) % n], path[i]));
        const P2 tangent = end ? (i == 0 ? d1 : d0) : Unit(Add(d0, d1));
        const double stretch = end ? 1.0 : 1.0 / Dot(tangent, d1);
        const P2 across{-tangent[1], tangent[0]};
        for (int32_t k = 0; k < ring; ++k) {
            const P2 at = Add(path[i], Scale(across, radius * std::cos(k * step) * stretch));
            points.push_back({at[0], at[1], radius * std::sin(k * step)});
        }
    }
    using Triangle = std::array<size_t, 3>;
    std::vector<Triangle> triangles;
    const auto at = [ring](size_t i, int32_t k) { return i * size_t(ring) + size_t(k % ring); };
    for (size_t i = 0; i < (closed ? n : n - 1); ++i) {
        const size_t j = (i + 1) % n;
        for (int32_t k = 0; k < ring; ++k) {
            triangles.push_back({at(i, k), at(i, k + 1), at(j, k + 1)});
            triangles.push_back({at(i, k), at(j, k + 1), at(j, k)});
        }
    }
    if (!closed)
        for (int32_t k = 1; k + 1 < ring; ++k) {
            triangles.push_back({at(0, 0), at(0, k + 1), at(0, k)});
            triangles.push_back({at(n - 1, 0), at(n - 1, k), at(n - 1, k + 1)});
        }

    // Into the scene: the plane's axes and the depth axis of the side, at the level.
    const int h = side == 1 ? 1 : 0, v = side == 3 ? 1 : 2, depth = side - 1;
    const double base = side == 2 ? -double(level) : double(level);
    std::vector<std::array<int32_t, 3>> scene(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        scene[i][size_t(h)] = ToolingRound(points[i][0]);
        scene[i][size_t(v)] = ToolingRound(points[i][1]);
        scene[i][size_t(depth)] = ToolingRound(base + points[i][2]);
    }
    // The plane's axes and the depth are a mirror image for some sides: the volume tells
    // which way the triangles face.
    double volume = 0;
    for (const Triangle& t : triangles) {
        const auto& a = scene[t[0]];
        const auto& b = scene[t[1]];
        const auto& c = scene[t[2]];
        volume += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                  double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    auto* made = new CorvanCore::Part(new MStlBase);
    part = made;
    MStlBase& mesh = *made->GetStl();
    for (const Triangle& t : triangles) {
        if (volume < 0)
            mesh.AddTriangle(scene[t[0]].data(), scene[t[2]].data(), scene[t[1]].data());
        else
            mesh.AddTriangle(scene[t[0]].data(), scene[t[1]].data(), scene[t[2]].data());
    }
    mesh.Update(0xffff);
    if (dataSet && dataSet->GetDatabase())
        dataSet->GetDatabase()->MoveItemToDataSet(dataSet, made, false);
    visible = 1;
    made->SetVisible(true);
    made->SetName(name);
}
