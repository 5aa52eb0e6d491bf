// The point reducer: flat fans thinned, feature lines and corners kept, folds and tilts
// refused, opposite triangles cancelled.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "kernel/boolean/operator/MStlDataReducer.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {

using P3 = std::array<int32_t, 3>;

// An n x n grid of quads over [0, s]^2 at z = 0, facing +z.
void AddFlatGrid(MStlBase& m, int n, int32_t s)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t x0 = s * i / n, x1 = s * (i + 1) / n, y0 = s * j / n, y1 = s * (j + 1) / n;
            m.AddTriangle(x0, y0, 0, x1, y0, 0, x1, y1, 0);
            m.AddTriangle(x0, y0, 0, x1, y1, 0, x0, y1, 0);
        }
}

// A closed box [0, s]^3 whose faces are n x n grids of quads, outward.
void AddGridBox(MStlBase& m, int n, int32_t s)
{
    // Each face: an origin and two edge directions whose cross product points outwards.
    const int32_t faces[6][3][3] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& f : faces) {
        auto at = [&](int i, int j) {
            P3 p;
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] = s * f[0][a] + s * i / n * f[1][a] + s * j / n * f[2][a];
            return p;
        };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const P3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                m.AddTriangle(a.data(), b.data(), c.data());
                m.AddTriangle(a.data(), c.data(), d.data());
            }
    }
}

// Every directed edge with exactly one reverse and none repeated.
bool IsClosed(MStlBase& m)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take())
        for (int k = 0; k < 3; ++k)
            ++edges[{t->points[k], t->points[(k + 1) % 3]}];
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

// Six times the signed volume and the area, from the corners.
std::pair<double, double> VolumeAndArea(MStlBase& m)
{
    double six = 0, area = 0;
    MStlTriangleCursor cursor(&m);
    while (MStlTriangle* t = cursor.Take()) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        six += double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
               double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
               double(a->z) * (double(b->x) * c->y - double(b->y) * c->x);
        area += t->CalculateArea();
    }
    return {six, area};
}

MStlPoint* FindPoint(MStlBase& m, int32_t x, int32_t y, int32_t z)
{
    return m.FindPoint(x, y, z);
}

} // namespace

TEST(MStlDataReducer, FlatSquareLosesInnerPoints)
{
    struct Case {
        const char* name;
        bool skipChanged, borders;
        int32_t points; // what is left of the 7 x 7 grid's 49 points
    };
    const Case cases[] = {
        {"every inner point", false, false, 24},
        {"border points too, only the corners stay", false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        AddFlatGrid(mesh, 6, 60000);
        MStlDataReducer reducer;
        reducer.skipChangedPoints = c.skipChanged;
        reducer.reduceBorderPoints = c.borders;
        reducer.Run(&mesh, 10, 1.0);
        EXPECT_EQ(mesh.CountPoints(), c.points);
        EXPECT_EQ(reducer.removedPoints, 49 - c.points);
        EXPECT_EQ(mesh.CountTriangles(), uint32_t(c.points - 2));
        EXPECT_DOUBLE_EQ(VolumeAndArea(mesh).second, 60000.0 * 60000.0);
        MStlTriangleCursor cursor(&mesh);
        while (MStlTriangle* t = cursor.Take())
            EXPECT_GT(t->normal[2], 0.99f);
    }
    // Changed points wait for the next pass: one pass takes fewer.
    MStlBase mesh;
    AddFlatGrid(mesh, 6, 60000);
    MStlDataReducer reducer;
    reducer.Run(&mesh, 10, 1.0);
    EXPECT_GT(reducer.removedPoints, 0);
    EXPECT_LT(reducer.removedPoints, 25);
}

TEST(MStlDataReducer, BoxEdgePointsGoCornersStay)
{
    MStlBase mesh;
    AddGridBox(mesh, 2, 20000);
    ASSERT_TRUE(IsClosed(mesh));
    const double volume = VolumeAndArea(mesh).first;
    ASSERT_EQ(mesh.CountPoints(), 26);
    MSupportStlReducer reducer;
    reducer.Run(&mesh, 10, 1.0);
    // Face centres (flat) and edge mid points (on the straight edge) go, corners stay.
    EXPECT_EQ(mesh.CountPoints(), 8);
    EXPECT_EQ(mesh.CountTriangles(), 12u);
    EXPECT_TRUE(IsClosed(mesh));
    EXPECT_DOUBLE_EQ(VolumeAndArea(mesh).first, volume);
    EXPECT_TRUE(FindPoint(mesh, 0, 0, 0));
    EXPECT_TRUE(FindPoint(mesh, 20000, 20000, 20000));
    EXPECT_FALSE(FindPoint(mesh, 10000, 0, 0));
}

TEST(MStlDataReducer, FoldedFanStays)
{
    // The middle point of a 2 x 2 grid pushed past its ring: two of its triangles face down.
    MStlBase mesh;
    AddFlatGrid(mesh, 2, 20000);
    MStlPoint* middle = FindPoint(mesh, 10000, 10000, 0);
    ASSERT_TRUE(middle);
    mesh.MovePoint(middle, 25000, 10000, 0, true);
    mesh.RecalculateNormals(false);
    MPointReducer probe(&mesh, 10, std::cos(3.141592653589793 / 180), false);
    ASSERT_TRUE(probe.Collect(FindPoint(mesh, 25000, 10000, 0)));
    EXPECT_FALSE(probe.IsFeasible());
    MStlDataReducer reducer;
    reducer.Run(&mesh, 10, 1.0);
    EXPECT_EQ(mesh.CountPoints(), 9);
    EXPECT_EQ(mesh.CountTriangles(), 8u);
}

TEST(MStlDataReducer, TiltBeyondTheAngleIsRefused)
{
    // A saddle: 36 ring points at radius r around a middle point, z = h cos 2a. The fan's
    // neighbouring triangles differ by well under a degree, but new triangles across the
    // ring tilt by about atan(2h / r), near 1.7 degrees.
    auto build = [](MStlBase& m) {
        const double r = 100000, h = 1500;
        const int n = 36;
        std::vector<P3> ring;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * 3.14159265358979323846 * i / n;
            ring.push_back({int32_t(std::lround(r * std::cos(a))), int32_t(std::lround(r * std::sin(a))),
                            int32_t(std::lround(h * std::cos(2 * a)))});
        }
        const P3 o{0, 0, 0};
        for (int i = 0; i < n; ++i)
            m.AddTriangle(o.data(), ring[size_t(i)].data(), ring[size_t((i + 1) % n)].data());
    };
    struct Case {
        const char* name;
        double degrees;
        bool removed;
    };
    for (const Case& c : {Case{"1 degree", 1.0, false}, Case{"5 degrees", 5.0, true}}) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        build(mesh);
        MPointReducer probe(&mesh, 2000, std::cos(c.degrees * 3.141592653589793 / 180), false);
        ASSERT_TRUE(probe.Collect(FindPoint(mesh, 0, 0, 0)));
        EXPECT_EQ(probe.GetClass(), MPointReducer::CLASS_FLAT);
        EXPECT_TRUE(probe.IsFeasible());
        EXPECT_EQ(probe.Triangulate(), c.removed);
        MStlDataReducer reducer;
        reducer.Run(&mesh, 2000, c.degrees);
        EXPECT_EQ(FindPoint(mesh, 0, 0, 0) == nullptr, c.removed);
        EXPECT_EQ(mesh.CountTriangles(), c.removed ? 34u : 36u);
    }
}

TEST(MStlDataReducer, OppositeTrianglesCancel)
{
    // A flat pillow: a triangle facing down and a fan of three facing up around a point
    // in its plane. The point's replacement is the down triangle turned over: both go.
    MStlBase mesh;
    const P3 a{0, 0, 0}, b{30000, 0, 0}, c{0, 30000, 0}, p{10000, 10000, 0};
    mesh.AddTriangle(a.data(), c.data(), b.data());
    mesh.AddTriangle(p.data(), a.data(), b.data());
    mesh.AddTriangle(p.data(), b.data(), c.data());
    mesh.AddTriangle(p.data(), c.data(), a.data());
    ASSERT_TRUE(IsClosed(mesh));
    MStlDataReducer reducer;
    reducer.Run(&mesh, 10, 1.0);
    EXPECT_EQ(mesh.CountTriangles(), 0u);
    EXPECT_EQ(mesh.CountPoints(), 0);
}

TEST(MStlDataReducer, ClampsAndEarClipping)
{
    MStlBase mesh;
    AddFlatGrid(mesh, 2, 20000);
    MStlDataReducer reducer;
    reducer.Run(&mesh, -5, 99.0);
    EXPECT_EQ(reducer.distanceTolerance, 0);
    EXPECT_EQ(reducer.angleTolerance, 60.0);
    reducer.Run(&mesh, 2000000000, -3.0);
    EXPECT_EQ(reducer.distanceTolerance, int32_t(100 * 10000));
    EXPECT_EQ(reducer.angleTolerance, 0.0);
    reducer.Run(nullptr, 10, 1.0);

    // A clockwise L-shaped ring (the projection's orientation): its n - 2 ears cover it
    // without crossing the notch.
    const std::vector<int64_t> u = {0, 0, 20, 20, 10, 10}, v = {0, 20, 20, 10, 10, 0};
    std::vector<int32_t> ears;
    MPointReducer::EarClip(u, v, ears);
    ASSERT_EQ(ears.size(), 12u);
    double area = 0;
    for (size_t i = 0; i < ears.size(); i += 3) {
        const int32_t x = ears[i], y = ears[i + 1], z = ears[i + 2];
        const double cross = double(u[size_t(y)] - u[size_t(x)]) * double(v[size_t(z)] - v[size_t(x)]) -
                             double(v[size_t(y)] - v[size_t(x)]) * double(u[size_t(z)] - u[size_t(x)]);
        EXPECT_LT(cross, 0); // every ear turns like the ring
        area += -cross / 2;
    }
    EXPECT_DOUBLE_EQ(area, 300.0);
}
