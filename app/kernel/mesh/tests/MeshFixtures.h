#pragma once
// Small meshes for the kernel tests.
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"

namespace fixtures {

// Axis-aligned closed box from (x0, y0, z0) to (x1, y1, z1), 12 triangles, outward normals
// unless `inward`.
inline void AddBox(MStlBase& m, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                   bool inward = false)
{
    const int32_t v[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                             {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        m.AddTriangle(v[t[0]], v[t[inward ? 2 : 1]], v[t[inward ? 1 : 2]]);
}

// Axis-aligned closed cube of side s at (x, y, z), 12 triangles, outward normals unless
// `inward`.
inline void AddCube(MStlBase& m, int32_t s, int32_t x = 0, int32_t y = 0, int32_t z = 0, bool inward = false)
{
    AddBox(m, x, y, z, x + s, y + s, z + s, inward);
}

// The closed tetrahedron on the origin and the points s along each axis, outward normals;
// its base lies in z = 0 and comes first.
inline void AddCornerTetrahedron(MStlBase& m, int32_t s)
{
    const int32_t o[3] = {0, 0, 0}, x[3] = {s, 0, 0}, y[3] = {0, s, 0}, top[3] = {0, 0, s};
    m.AddTriangle(o, y, x);
    m.AddTriangle(o, x, top);
    m.AddTriangle(x, y, top);
    m.AddTriangle(y, o, top);
}

// A closed sphere around c of radius r (internal units), `slices` around z and `stacks`
// from pole to pole, corners rounded to the grid; outward normals unless `inward`.
inline void AddSphere(MStlBase& m, const std::array<double, 3>& c, double r, int slices, int stacks,
                      bool inward = false)
{
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * (i % slices) / slices, v = M_PI * j / stacks;
        return m.AddPoint(int32_t(std::lround(c[0] + r * std::sin(v) * std::cos(u))),
                          int32_t(std::lround(c[1] + r * std::sin(v) * std::sin(u))),
                          int32_t(std::lround(c[2] + r * std::cos(v))));
    };
    auto add = [&](MStlPoint* a, MStlPoint* b, MStlPoint* d) {
        if (inward)
            std::swap(b, d);
        m.AddTriangle(a, b, d);
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < stacks; ++j) {
            MStlPoint* a = at(i, j);
            MStlPoint* b = at(i, j + 1);
            MStlPoint* d = at(i + 1, j + 1);
            MStlPoint* e = at(i + 1, j);
            if (j != 0)
                add(a, b, e);
            if (j != stacks - 1)
                add(b, d, e);
        }
}

// A closed torus around c with the axis z: ring radius R, tube radius r, n segments around
// the axis and k around the tube; outward normals unless `inward`.
inline void AddTorus(MStlBase& m, const std::array<double, 3>& c, double R, double r, int n, int k,
                     bool inward = false)
{
    auto at = [&](int i, int j) {
        const double u = 2 * M_PI * (i % n) / n, v = 2 * M_PI * (j % k) / k;
        return m.AddPoint(int32_t(std::lround(c[0] + (R + r * std::cos(v)) * std::cos(u))),
                          int32_t(std::lround(c[1] + (R + r * std::cos(v)) * std::sin(u))),
                          int32_t(std::lround(c[2] + r * std::sin(v))));
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            MStlPoint* a = at(i, j);
            MStlPoint* b = at(i + 1, j);
            MStlPoint* d = at(i + 1, j + 1);
            MStlPoint* e = at(i, j + 1);
            if (inward) {
                m.AddTriangle(a, d, b);
                m.AddTriangle(a, e, d);
            } else {
                m.AddTriangle(a, b, d);
                m.AddTriangle(a, d, e);
            }
        }
}

// An n x n grid of unit squares (step d) in the plane z = 0, two triangles per square,
// facing +z.
inline void AddGrid(MStlBase& m, int n, int32_t d = 10)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t a[3] = {i * d, j * d, 0}, b[3] = {(i + 1) * d, j * d, 0};
            const int32_t c[3] = {(i + 1) * d, (j + 1) * d, 0}, e[3] = {i * d, (j + 1) * d, 0};
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, e);
        }
}

using Corner = std::array<int32_t, 3>;
using CornerTriangle = std::array<Corner, 3>;

// Every triangle as its three corners, in triangle order.
inline std::vector<CornerTriangle> CornerTriangles(MStlBase& m)
{
    std::vector<CornerTriangle> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        CornerTriangle tri;
        for (int k = 0; k < 3; ++k)
            tri[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        out.push_back(tri);
    });
    return out;
}

// The mesh's triangles in triangle order.
inline std::vector<MStlTriangle*> Triangles(MStlBase& m)
{
    std::vector<MStlTriangle*> out;
    m.ForEachTriangle([&out](MStlTriangle* t) { out.push_back(t); });
    return out;
}

// The side of a tube (no caps), lengths in internal units: `segments` quads of two triangles
// around the unit `axis` from `base`, covering `span` radians from the angle `from` (measured
// from GetPerpendicular(axis)); a full turn closes the tube.
inline void AddTube(MStlBase& m, const MMPoint3d<double>& base, const MMPoint3d<double>& axis, double radius,
                    double height, int segments, double from = -M_PI, double span = 2 * M_PI)
{
    MMPoint3d<double> u = GetPerpendicular(axis);
    NormalizeVector(u);
    const MMPoint3d<double> v = Cross(axis, u);
    const bool closed = span >= 2 * M_PI;
    auto at = [&](int i, double h) {
        const double a = from + span * (closed ? i % segments : i) / segments;
        const MMPoint3d<double> p = base + axis * h + u * (radius * std::cos(a)) + v * (radius * std::sin(a));
        return m.AddPoint(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)), int32_t(std::lround(p.z)));
    };
    for (int i = 0; i < segments; ++i) {
        MStlPoint* a = at(i, 0);
        MStlPoint* b = at(i + 1, 0);
        MStlPoint* c = at(i + 1, height);
        MStlPoint* d = at(i, height);
        m.AddTriangle(a, b, c);
        m.AddTriangle(a, c, d);
    }
}

// Every triangle's corners (with their ranks) and normal, then every point in list order
// with its fan (as triangle positions), the bounding box and the sorted flag: what two ways
// of building the same mesh must leave alike.
inline std::vector<int64_t> Layout(MStlBase& m)
{
    std::vector<int64_t> out;
    std::unordered_map<const MStlTriangle*, int64_t> order;
    m.ForEachTriangle([&](MStlTriangle* t) {
        order.emplace(t, int64_t(order.size()));
        for (const MStlPoint* p : t->points)
            out.insert(out.end(), {p->x, p->y, p->z, p->duplicateRank});
        for (float v : t->normal)
            out.push_back(int64_t(v * 1e6f));
    });
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
        out.insert(out.end(), {p->x, p->y, p->z, int64_t(p->fanCount), p->fan ? 1 : 0,
                               int64_t(p->flags & STL_POINT_FAN_CHANGED)});
        for (uint32_t i = 0; p->fan && i < p->fanCount; ++i)
            out.push_back(order.count(p->fan[i]) ? order.at(p->fan[i]) : -1);
    }
    int32_t box[6];
    m.GetProperties().GetBoundingBox(box, nullptr, nullptr);
    out.insert(out.end(), box, box + 6);
    out.push_back(m.GetPointContainer().IsSorted());
    return out;
}

// Every contour of the border of bad edges as its corner coordinates, in order, each led
// by 1 when closed, else 0.
inline std::vector<std::vector<int32_t>> BadEdgeContours(MStlBase& m)
{
    std::vector<std::vector<int32_t>> out;
    MStlSurfaceBorderBadEdges& border = m.GetSurfaceBorder(true);
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next) {
        std::vector<int32_t>& ring = out.emplace_back();
        ring.push_back(c->IsClosed() ? 1 : 0);
        const MStlContourPoint* r = c->GetFirst();
        for (int i = 0; i < c->GetCount(); ++i, r = r->next)
            ring.insert(ring.end(), {r->point->x, r->point->y, r->point->z});
    }
    return out;
}

} // namespace fixtures
