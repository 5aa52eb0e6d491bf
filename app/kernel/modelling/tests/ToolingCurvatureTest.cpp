// Tooling curvature: the colour ramp of a curvature, planes and spheres by their mean
// curvature, a cube's edges as virtual fillets with the band coloured and its border split
// or subdivided, and the cached per-sector curvature against the per-corner one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/modelling/ToolingCurvatureAnalysis.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

namespace {

constexpr uint32_t kGreen = 0x00BF00, kRed = 0x0000D8, kYellow = 0x00E5E5;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

// A cube of side s (internal units) at the origin, each face an n x n grid, outward.
void AddGridCube(MStlBase& m, int32_t s, int n)
{
    modellingtest::AddSquaredBox(m, s, n, [](int, int, int) { return false; });
}

// A sphere of radius r from an icosahedron whose faces are split `levels` times 1 -> 4,
// corners pushed out to the sphere: nearly equal triangles everywhere, outward.
void AddIcoSphere(MStlBase& m, double r, int levels)
{
    using V = std::array<double, 3>;
    const double g = (1 + std::sqrt(5.0)) / 2;
    std::vector<V> v = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                        {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    auto unit = [](V a) {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        return V{a[0] / l, a[1] / l, a[2] / l};
    };
    for (V& p : v)
        p = unit(p);
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto it = middle.find(key);
            if (it != middle.end())
                return it->second;
            v.push_back(unit({v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]}));
            return middle[key] = int(v.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& t : f) {
            const int a = mid(t[0], t[1]), b = mid(t[1], t[2]), c = mid(t[2], t[0]);
            next.insert(next.end(), {{t[0], a, c}, {t[1], b, a}, {t[2], c, b}, {a, b, c}});
        }
        f.swap(next);
    }
    for (const auto& t : f) {
        int32_t c[3][3];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i)
                c[k][i] = int32_t(std::lround(v[t[k]][i] * r));
        m.AddTriangle(c[0], c[1], c[2]);
    }
}

// Two strips of quads meeting at a right-angled ridge along x from 0 to `length`: one in
// z = 0 for y from 0 to n strips of `width`, one in y = 0 going down to z = -n width; the
// ridge is a single edge, so a corner's distance to it is its distance from the ridge line.
void AddRoof(MStlBase& m, int32_t length, int n, int32_t width)
{
    for (int i = 0; i < n; ++i) {
        const int32_t y0 = i * width, y1 = (i + 1) * width;
        const int32_t a[3] = {0, y0, 0}, b[3] = {length, y0, 0}, c[3] = {length, y1, 0}, d[3] = {0, y1, 0};
        m.AddTriangle(a, b, c);
        m.AddTriangle(a, c, d);
        const int32_t e[3] = {0, 0, -y0}, f[3] = {length, 0, -y0}, g[3] = {length, 0, -y1}, h[3] = {0, 0, -y1};
        m.AddTriangle(e, g, f);
        m.AddTriangle(e, h, g);
    }
}

// Distance of p from the ridge line.
double RidgeDistance(const MStlPoint* p)
{
    return std::hypot(double(p->y), double(p->z));
}

std::map<uint32_t, size_t> ColourCounts(MStlBase& m)
{
    std::map<uint32_t, size_t> counts;
    m.ForEachTriangle([&](MStlTriangle* t) { ++counts[GetTriangleColor(m, t) & 0x00FFFFFF]; });
    return counts;
}

// Distance of p to the nearest of the cube's twelve edges.
double EdgeDistance(const MStlPoint* p, double s)
{
    double best = 1e300;
    const double c[3] = {double(p->x), double(p->y), double(p->z)};
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (double ea : {0.0, s})
            for (double eb : {0.0, s}) {
                const double along = std::clamp(c[axis], 0.0, s);
                best = std::min(best, std::sqrt((c[axis] - along) * (c[axis] - along) + (c[a] - ea) * (c[a] - ea) +
                                                (c[b] - eb) * (c[b] - eb)));
            }
    }
    return best;
}

TEST(ToolingCurvature, ColourOfACurvature)
{
    struct Case {
        const char* name;
        double minimum, maximum, curvature;
        uint32_t colour;
    };
    const Case cases[] = {
        {"flat", 40000, 160000, 0, Rgb(0, 191, 0)},
        {"below the tiny limit", 40000, 160000, 1e-9, Rgb(0, 191, 0)},
        {"tight convex", 40000, 160000, 1 / 20000.0, Rgb(216, 0, 0)},
        {"half way convex", 40000, 160000, 1 / 100000.0, Rgb(229, 229, 0)},
        {"tight concave", 40000, 160000, -1 / 20000.0, Rgb(0, 0, 216)},
        {"half way concave", 40000, 160000, -1 / 100000.0, Rgb(0, 229, 229)},
        {"beyond the maximum", 40000, 160000, 1 / 200000.0, Rgb(0, 191, 0)},
        {"equal limits, tighter", 40000, 40000, 1 / 30000.0, Rgb(216, 0, 0)},
        {"equal limits, at them", 40000, 40000, 1 / 40000.0, Rgb(216, 0, 0)},
        {"equal limits, wider", 40000, 40000, 1 / 50000.0, Rgb(0, 191, 0)},
        {"not a number", 40000, 160000, std::nan(""), Rgb(0, 191, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolingCurvatureAnalysis a;
        a.minimumRadius = c.minimum;
        a.maximumRadius = c.maximum;
        EXPECT_EQ(a.CurvatureColour(c.curvature), c.colour);
    }
}

TEST(ToolingCurvature, PlanesAndSpheresByTheirMeanCurvature)
{
    struct Case {
        const char* name;
        void (*build)(MStlBase&);
        uint32_t colour;
    };
    const Case cases[] = {
        {"plane", [](MStlBase& m) { solid_test::AddBox(m, 0, 0, 0, 400000, 400000, 1000); }, kGreen},
        {"sphere of 2 mm", [](MStlBase& m) { AddIcoSphere(m, 20000, 3); }, kRed},
        {"sphere of 10 mm", [](MStlBase& m) { AddIcoSphere(m, 100000, 4); }, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase mesh;
        c.build(mesh);
        ToolingCurvatureAnalysis a;
        a.mesh = &mesh;
        a.filletEdges = std::string(c.name) != "plane"; // no sharp edge on a sphere anyway
        EXPECT_TRUE(a.Run());
        const auto counts = ColourCounts(mesh);
        if (c.colour == kGreen) {
            // The thin box's rim is sharp all round: without fillets its faces are flat.
            EXPECT_EQ(counts.size(), 1u);
        }
        EXPECT_EQ(counts.begin()->first, c.colour);
        EXPECT_EQ(counts.size(), 1u);
    }
    // An empty mesh, no mesh: nothing to do.
    ToolingCurvatureAnalysis none;
    EXPECT_TRUE(none.Run());
    MStlBase empty;
    none.mesh = &empty;
    EXPECT_TRUE(none.Run());
}

TEST(ToolingCurvature, RidgeBecomesARedFilletBandOf6Point5Millimetres)
{
    for (int iterations : {0, 1, 2}) {
        SCOPED_TRACE(iterations);
        MStlBase mesh;
        AddRoof(mesh, 400000, 20, 10000); // 1 mm strips
        const uint32_t before = mesh.CountTriangles();
        ToolingCurvatureAnalysis a;
        a.mesh = &mesh;
        a.iterations = iterations;
        ASSERT_TRUE(a.Run());
        // No strip reaches across the split level's margin (1.5 to 6.5 mm).
        EXPECT_EQ(mesh.CountTriangles(), before);
        size_t red = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            double far = 0;
            for (const MStlPoint* p : t->points)
                far = std::max(far, RidgeDistance(p));
            const uint32_t colour = GetTriangleColor(mesh, t) & 0x00FFFFFF;
            // m = 1.1 / minimum radius: a radius below the minimum, the full red.
            EXPECT_EQ(colour, iterations > 0 && far < 65000 ? kRed : kGreen) << far;
            red += colour == kRed ? 1 : 0;
        });
        EXPECT_EQ(red, iterations > 0 ? 24u : 0u); // strips 0 to 5 mm of both faces
    }
}

TEST(ToolingCurvature, CubeEdgesAreBandsToo)
{
    MStlBase mesh;
    AddGridCube(mesh, 400000, 8);
    ToolingCurvatureAnalysis a;
    a.mesh = &mesh;
    ASSERT_TRUE(a.Run());
    const auto counts = ColourCounts(mesh);
    EXPECT_GT(counts.at(kRed), 0u);
    EXPECT_GT(counts.at(kGreen), 0u);
    // A face's middle is far from every edge and stays flat.
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        double near = 1e300;
        for (const MStlPoint* p : t->points)
            near = std::min(near, EdgeDistance(p, 400000));
        if (near > 65000) {
            EXPECT_EQ(GetTriangleColor(mesh, t) & 0x00FFFFFF, kGreen);
        }
    });
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
}

TEST(ToolingCurvature, BandBorderSplitsKeepSoundTriangles)
{
    // 10 mm squares: a triangle beside an edge reaches from 0 to 10 mm, across the level
    // of 4 mm and its 2.5 mm margin.
    const int32_t side = 200000;
    MStlBase mesh;
    AddGridCube(mesh, side, 2);
    const uint32_t before = mesh.CountTriangles();
    ToolingCurvatureAnalysis a;
    a.mesh = &mesh;
    ASSERT_TRUE(a.Run());
    EXPECT_GT(mesh.CountTriangles(), before);
    EXPECT_EQ(modellingtest::BadEdges(mesh), 0);
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = {double(t->points[k]->x), double(t->points[k]->y), double(t->points[k]->z)};
        EXPECT_EQ(ClassifySharpTriangle(c, a.splitTolerance).kind, SHARP_NONE);
    });
    // Some split point lies at the level, 4 mm from its edge.
    bool atLevel = false;
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        atLevel = atLevel || std::fabs(EdgeDistance(p, side) - 40000) < 2;
    EXPECT_TRUE(atLevel);
}

TEST(ToolingCurvature, SubdivideModeSplitsTheBandBorderOneToFour)
{
    MStlBase mesh;
    AddRoof(mesh, 400000, 20, 10000);
    // The triangles with some but not all corners within the band, the 6 to 7 mm strips.
    size_t border = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        int inside = 0;
        for (const MStlPoint* p : t->points)
            inside += RidgeDistance(p) < 65000 ? 1 : 0;
        border += inside == 1 || inside == 2 ? 1 : 0;
    });
    ASSERT_EQ(border, 4u);
    const uint32_t before = mesh.CountTriangles();
    ToolingCurvatureAnalysis a;
    a.mesh = &mesh;
    a.subdivide = true;
    ASSERT_TRUE(a.Run());
    // Each border triangle in four; its neighbours across the split edges halved.
    EXPECT_GE(mesh.CountTriangles(), before + 3 * border);
    EXPECT_LE(mesh.CountTriangles(), before + 3 * border + 3 * border);
    EXPECT_EQ(modellingtest::OverusedEdges(mesh), 0);
    // A point at the middle of a border triangle's long edge: 6.5 mm out, 200 mm along.
    EXPECT_NE(mesh.FindPoint(200000, 65000, 0), nullptr);

    MStlBase cube;
    AddGridCube(cube, 400000, 8);
    ToolingCurvatureAnalysis b;
    b.mesh = &cube;
    b.subdivide = true;
    ASSERT_TRUE(b.Run());
    EXPECT_EQ(modellingtest::BadEdges(cube), 0);
}

TEST(ToolingCurvature, SectorCacheGivesThePerCornerColours)
{
    MStlBase mesh;
    solid_test::AddTorus(mesh, 0, 0, 0, 150000, 50000, 40, 20);
    solid_test::AddBox(mesh, 400000, 0, 0, 500000, 60000, 30000);
    ToolingCurvatureAnalysis a;
    a.mesh = &mesh;
    a.filletEdges = false;
    mesh.RecalculateNormals(false);
    std::map<const MStlTriangle*, uint32_t> expected;
    {
        MStlFansForWalk fans(&mesh);
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const double c = (a.VertexMeanCurvature(t, 0) + a.VertexMeanCurvature(t, 1) + a.VertexMeanCurvature(t, 2)) / 3;
            expected[t] = a.CurvatureColour(c);
        });
    }
    ASSERT_TRUE(a.Run());
    size_t differ = 0, colours = 0;
    std::map<uint32_t, int> seen;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        differ += (GetTriangleColor(mesh, t) & 0x00FFFFFF) != expected[t] ? 1 : 0;
        ++seen[expected[t]];
    });
    colours = seen.size();
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(colours, 2u); // the torus's inside and outside differ
}

} // namespace
