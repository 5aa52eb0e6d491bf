#pragma once
// Closed meshes with outward-facing triangles for the slicer tests, a compact copy of a mesh,
// a target that records the slicer's float points as they come, and readers that turn every
// target's output into one comparable form.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "slicing/slicer/MSliceTargets.h"

namespace slicertest {

using P3 = std::array<int32_t, 3>;

// Adds (a, b, c), flipped when needed so that the normal points away from `inside`.
inline void AddFacing(MStlBase& m, const P3& a, const P3& b, const P3& c, const MMPoint3d<double>& inside)
{
    const MMPoint3d<double> pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pc(c[0], c[1], c[2]);
    const MMPoint3d<double> n = Cross(pb - pa, pc - pa);
    if (DotProduct(n, pa - inside) >= 0)
        m.AddTriangle(a.data(), b.data(), c.data());
    else
        m.AddTriangle(a.data(), c.data(), b.data());
}

// A tetrahedron standing on its base triangle at z (apex above), or hanging from it with
// the apex down at z when `apexDown`.
inline void AddTetrahedron(MStlBase& m, int32_t z, bool apexDown = false, int32_t s = 1000)
{
    const int32_t base = apexDown ? z + s : z, apex = apexDown ? z : z + s;
    const P3 p[4] = {{0, 0, base}, {s, 0, base}, {0, s, base}, {s / 3, s / 3, apex}};
    const MMPoint3d<double> inside(s / 4.0, s / 4.0, (base + apex) / 2.0);
    const int f[4][3] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    for (const auto& t : f)
        AddFacing(m, p[t[0]], p[t[1]], p[t[2]], inside);
}

inline P3 Rounded(double x, double y, double z)
{
    return {int32_t(std::lround(x)), int32_t(std::lround(y)), int32_t(std::lround(z))};
}

// A UV sphere around (cx, cy, cz).
inline void AddSphere(MStlBase& m, double r, int segments, int rings, double cx = 0, double cy = 0, double cz = 0)
{
    const MMPoint3d<double> centre(cx, cy, cz);
    auto at = [&](int i, int j) {
        const double theta = M_PI * j / rings, phi = 2 * M_PI * (i % segments) / segments;
        return Rounded(cx + r * std::sin(theta) * std::cos(phi), cy + r * std::sin(theta) * std::sin(phi),
                       cz - r * std::cos(theta));
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (j > 0)
                AddFacing(m, a, b, c, centre);
            if (j + 1 < rings)
                AddFacing(m, a, c, d, centre);
        }
}

// A thick-walled tube around the Z axis through (cx, cy): outer and inner walls (one quad of
// two triangles per segment over the full height) and ring-shaped caps. One triangle of the
// outer wall of segment `hole` (when not negative) is left out.
inline void AddThickTube(MStlBase& m, double outer, double inner, int32_t height, int segments, int hole = -1,
                         double cx = 0, double cy = 0)
{
    auto at = [&](double r, int i, int32_t z) {
        const double a = 2 * M_PI * (i % segments) / segments;
        return Rounded(cx + r * std::cos(a), cy + r * std::sin(a), z);
    };
    for (int i = 0; i < segments; ++i) {
        const P3 o0 = at(outer, i, 0), o1 = at(outer, i + 1, 0), O0 = at(outer, i, height), O1 = at(outer, i + 1, height);
        const P3 n0 = at(inner, i, 0), n1 = at(inner, i + 1, 0), N0 = at(inner, i, height), N1 = at(inner, i + 1, height);
        const MMPoint3d<double> axisLow(cx, cy, height / 2.0);
        const double mid = 2 * M_PI * (i + 0.5) / segments, rm = (outer + inner) / 2;
        const MMPoint3d<double> wall(cx + rm * std::cos(mid), cy + rm * std::sin(mid), height / 2.0);
        if (i != hole)
            AddFacing(m, o0, o1, O1, axisLow);
        AddFacing(m, o0, O1, O0, axisLow);
        // The inner wall faces the axis: "inside" is the wall's own middle.
        AddFacing(m, n0, n1, N1, wall);
        AddFacing(m, n0, N1, N0, wall);
        // Caps face away from a point beyond the other cap.
        const MMPoint3d<double> overTop(wall.x, wall.y, height + 1.0), underBottom(wall.x, wall.y, -1.0);
        AddFacing(m, o0, o1, n1, overTop);
        AddFacing(m, o0, n1, n0, overTop);
        AddFacing(m, O0, O1, N1, underBottom);
        AddFacing(m, O0, N1, N0, underBottom);
    }
}

// A compact mesh with the standard mesh's points (in list order) and triangles (in triangle
// order).
inline std::unique_ptr<MStlCompact> CompactCopy(MStlBase& m)
{
    auto c = std::make_unique<MStlCompact>();
    std::map<const MStlPoint*, uint32_t> index;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
        index[p] = uint32_t(index.size());
        c->AppendCompactPoint(p->x, p->y, p->z, 0);
    }
    m.ForEachTriangle([&](MStlTriangle* t) { c->AddTriangle(index[t->points[0]], index[t->points[1]], index[t->points[2]]); });
    return c;
}

// ---- output in one form ----

struct Polyline {
    bool closed = false;
    bool outer = false;
    std::vector<std::pair<int32_t, int32_t>> points;
    bool operator<(const Polyline& o) const
    {
        return std::tie(closed, outer, points) < std::tie(o.closed, o.outer, o.points);
    }
    bool operator==(const Polyline& o) const = default;
};
using Polylines = std::vector<Polyline>;

// Closed polylines without their repeated last point, turned to start at their smallest
// point; the whole set sorted. The outer flag of open polylines is dropped.
inline Polylines Canonical(Polylines lines)
{
    for (Polyline& l : lines) {
        if (!l.closed) {
            l.outer = false;
            continue;
        }
        if (l.points.size() > 1 && l.points.front() == l.points.back())
            l.points.pop_back();
        if (l.points.empty())
            continue;
        // Among the rotations starting at the smallest point, the smallest.
        const auto smallest = *std::min_element(l.points.begin(), l.points.end());
        std::vector<std::pair<int32_t, int32_t>> best;
        for (size_t k = 0; k < l.points.size(); ++k) {
            if (l.points[k] != smallest)
                continue;
            std::vector<std::pair<int32_t, int32_t>> r(l.points.begin() + k, l.points.end());
            r.insert(r.end(), l.points.begin(), l.points.begin() + k);
            if (best.empty() || r < best)
                best = r;
        }
        l.points = best;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline Polylines Read(const M2DSliceContourLayer& layer)
{
    Polylines out;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        Polyline l{c->closed != 0, c->outer != 0, {}};
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            l.points.push_back({p->x, p->y});
        out.push_back(l);
    }
    return out;
}

inline Polylines Read(M2DSlice& slice) { return Read(slice.GetContours().GetLayer()); }

inline Polylines Read(const CONTOUR_LAYER& layer)
{
    Polylines out;
    for (const CONTOUR* c = layer.head; c; c = c->next) {
        Polyline l{c->closed == 1, c->outer == 1, {}};
        for (int32_t i = 0; i < c->count; ++i)
            l.points.push_back({c->points[i].x, c->points[i].y});
        out.push_back(l);
    }
    return out;
}

// Closed contours, then the open polylines rebuilt from their segments.
inline Polylines Read(const HatchLayer& layer)
{
    Polylines out = Read(layer.contours);
    for (const POLYLINE* p = layer.polylines.head; p; p = p->next) {
        Polyline l;
        for (int32_t i = 0; i + 3 < p->count; i += 4) {
            if (i == 0)
                l.points.push_back({p->data[0], p->data[1]});
            l.points.push_back({p->data[i + 2], p->data[i + 3]});
        }
        out.push_back(l);
    }
    return out;
}

// The slicer's float points as they reach a target.
struct RecordingTarget {
    struct Line {
        bool closed = false;
        uint32_t announced = 0;
        std::vector<std::array<float, 2>> points;
    };
    std::vector<Line> lines;
    int clears = 0;

    void Clear()
    {
        lines.clear();
        ++clears;
    }
    void BeginPolyline(bool closed, uint32_t count) { lines.push_back({closed, count, {}}); }
    void AddPoint(float x, float y) { lines.back().points.push_back({x, y}); }
    void EndPolyline(bool closed) { lines.back().closed = lines.back().closed && closed; }
    int Finish() { return 0; }
};

} // namespace slicertest
