// A mesh bent through a point mapping: an affine mapping refines nothing, a bending one
// refines to the chord tolerance without cracks, short edges are never split across, split
// border edges stay in the rebuilt border, points mapped onto one place merge, and the
// split codes tile the triangle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/modelling/MStlBaseOperator3DTransform2.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

namespace {

using P3 = std::array<int32_t, 3>;

struct Affine : MStlBaseOperator3DTransform2::IPointTransformation {
    double scale = 2, dx = 1000, dy = -500;
    double* Map(double d[3], const double s[3]) override
    {
        d[0] = scale * s[0] + dx;
        d[1] = scale * s[1] + dy;
        d[2] = scale * s[2];
        return d;
    }
};

// Rolls the plane z = 0 onto a cylinder of radius r around the line z = -r, y any.
struct Roll : MStlBaseOperator3DTransform2::IPointTransformation {
    double r = 20000;
    double* Map(double d[3], const double s[3]) override
    {
        const double a = s[0] / r;
        d[0] = (r + s[2]) * std::sin(a);
        d[1] = s[1];
        d[2] = (r + s[2]) * std::cos(a) - r;
        return d;
    }
};

// An n x m sheet of squares of side s in z = 0, facing up.
void AddSheet(MStlBase& m, int n, int k, int32_t s)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j) {
            const int32_t a[3] = {i * s, j * s, 0}, b[3] = {(i + 1) * s, j * s, 0}, c[3] = {(i + 1) * s, (j + 1) * s, 0},
                          d[3] = {i * s, (j + 1) * s, 0};
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, d);
        }
}

std::vector<std::array<P3, 3>> Corners(MStlBase& m)
{
    std::vector<std::array<P3, 3>> out;
    m.ForEachTriangle([&](MStlTriangle* t) {
        std::array<P3, 3> c;
        for (int k = 0; k < 3; ++k)
            c[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
        out.push_back(c);
    });
    return out;
}

TEST(PointTransform, AffineMappingMovesEveryPointAndRefinesNothing)
{
    MStlBase mesh;
    solid_test::AddBox(mesh, 0, 0, 0, 30000, 20000, 10000);
    std::vector<std::array<P3, 3>> expected = Corners(mesh);
    for (auto& t : expected)
        for (P3& p : t)
            p = {2 * p[0] + 1000, 2 * p[1] - 500, 2 * p[2]};
    Affine affine;
    MStlBaseOperator3DTransform2 op(&affine, &mesh);
    op.SetChordTolerance(1);
    ASSERT_TRUE(op.Run());
    EXPECT_EQ(op.GetPassCount(), 0);
    EXPECT_EQ(Corners(mesh), expected);
    EXPECT_EQ(mesh.CountPoints(), 8);

    MStlBaseOperator3DTransform2 none(&affine, nullptr), unmapped(nullptr, &mesh);
    EXPECT_FALSE(none.Run());
    EXPECT_FALSE(unmapped.Run());
}

TEST(PointTransform, UnusableTolerancesAreRefusedWithTheMeshUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& [tolerance, minimum] : {std::pair{0.0, 100.0}, std::pair{-5.0, 100.0}, std::pair{nan, 100.0},
                                              std::pair{100.0, 0.0}, std::pair{100.0, 0.5}, std::pair{100.0, inf}}) {
        SCOPED_TRACE(tolerance);
        SCOPED_TRACE(minimum);
        MStlBase mesh;
        AddSheet(mesh, 4, 2, 10000);
        const size_t before = mesh.CountTriangles();
        Roll roll;
        MStlBaseOperator3DTransform2 op(&roll, &mesh);
        op.SetChordTolerance(tolerance);
        op.SetMinimumEdgeLength(minimum);
        EXPECT_FALSE(op.Run());
        EXPECT_EQ(mesh.CountTriangles(), before);
    }
}

TEST(PointTransform, BendingRefinesToTheToleranceWithoutCracks)
{
    struct Case {
        double tolerance;
        double minimum;
    };
    for (const Case c : {Case{100, 100}, Case{20, 100}, Case{20, 3000}}) {
        SCOPED_TRACE(c.tolerance + c.minimum);
        MStlBase mesh;
        AddSheet(mesh, 4, 2, 10000);
        Roll roll;
        MStlBaseOperator3DTransform2 op(&roll, &mesh);
        op.SetChordTolerance(c.tolerance);
        op.SetMinimumEdgeLength(c.minimum);
        ASSERT_TRUE(op.Run());
        EXPECT_GT(mesh.CountTriangles(), 16u);
        EXPECT_LE(op.GetPassCount(), MStlBaseOperator3DTransform2::kMaxPasses);
        // No fold: no directed edge used twice.
        EXPECT_EQ(modellingtest::OverusedEdges(mesh), 0);
        // Every point lies on the cylinder, within rounding.
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            const double radius = std::hypot(double(p->x), double(p->z) + roll.r);
            EXPECT_NEAR(radius, roll.r, 1.0);
        }
        // Each rim edge's middle on the cylinder is within the tolerance of the straight edge,
        // unless the edge is too short to split.
        size_t rim = 0;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3; ++k) {
                const MStlPoint *a = t->points[k], *b = t->points[(k + 1) % 3];
                const double chord = std::hypot(double(b->x - a->x), double(b->z - a->z));
                const double sagitta = roll.r - std::sqrt(roll.r * roll.r - chord * chord / 4);
                if (chord > 2 * c.minimum) {
                    EXPECT_LE(sagitta, c.tolerance + 2);
                }
                ++rim;
            }
        });
        EXPECT_GT(rim, 0u);
    }
}

TEST(PointTransform, ShortEdgeIsNeverSplitAcross)
{
    // A sliver with a 50-unit edge beside a large triangle across its long edge, and one
    // more beyond that, which the bend refines.
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {40000, 0, 0}, c[3] = {40000, 50, 0}, d[3] = {20000, 30000, 0},
                  e[3] = {50000, 30000, 0};
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, c, d);
    mesh.AddTriangle(c, e, d);
    Roll roll;
    MStlBaseOperator3DTransform2 op(&roll, &mesh);
    op.SetChordTolerance(100);
    ASSERT_TRUE(op.Run());
    EXPECT_GT(mesh.CountTriangles(), 3u);
    EXPECT_LT(op.GetPassCount(), MStlBaseOperator3DTransform2::kMaxPasses);
    // The sliver's three corners still make one triangle, nothing inserted on its edges.
    std::set<const MStlPoint*> sliver;
    const double rolled[3][3] = {{0, 0, 0}, {40000, 0, 0}, {40000, 50, 0}};
    for (const auto& s : rolled) {
        double image[3];
        roll.Map(image, s);
        MStlPoint* p = mesh.FindPoint(int32_t(std::lround(image[0])), int32_t(std::lround(image[1])),
                                      int32_t(std::lround(image[2])));
        ASSERT_NE(p, nullptr);
        sliver.insert(p);
    }
    size_t found = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        found += std::set<const MStlPoint*>(t->points, t->points + 3) == sliver ? 1 : 0;
    });
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(modellingtest::OverusedEdges(mesh), 0);
    EXPECT_EQ(sliver.size(), 3u);
}

TEST(PointTransform, SplitBorderEdgesAreInTheRebuiltBorder)
{
    MStlBase mesh;
    AddSheet(mesh, 2, 1, 20000);
    mesh.UpdateSurfaceBorders(true);
    MStlSurfaceBorder& border = mesh.GetDefaultSurface()->GetBorder();
    ASSERT_EQ(border.GetCount(), 1);
    const int before = border.GetFirst()->GetCount();
    Roll roll;
    MStlBaseOperator3DTransform2 op(&roll, &mesh);
    op.SetChordTolerance(50);
    ASSERT_TRUE(op.Run());
    ASSERT_EQ(border.GetCount(), 1);
    MStlSurfaceBorderContour* c = border.GetFirst();
    EXPECT_GT(c->GetCount(), before);
    EXPECT_TRUE(c->IsClosed());
    // Consecutive border points are the two ends of an open mesh edge, and every open edge
    // of the mesh is on the border once.
    std::set<std::pair<const MStlPoint*, const MStlPoint*>> onBorder;
    MStlContourPoint* r = c->GetFirst();
    for (int i = 0; i < c->GetCount(); ++i, r = r->next)
        onBorder.insert({std::min(r->point, r->next->point), std::max(r->point, r->next->point)});
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const MStlPoint *p = t->points[k], *q = t->points[(k + 1) % 3];
            ++edges[{std::min(p, q), std::max(p, q)}];
        }
    });
    std::set<std::pair<const MStlPoint*, const MStlPoint*>> open;
    for (const auto& [e, n] : edges)
        if (n == 1)
            open.insert(e);
    EXPECT_EQ(onBorder, open);
    EXPECT_EQ(size_t(c->GetCount()), open.size());
}

TEST(PointTransform, PointsMappedOntoOnePlaceMerge)
{
    // Two triangles apart by one unit at x = 1000 and 1001; a quarter scale puts both at 250.
    MStlBase mesh;
    const int32_t a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 1000, 0};
    const int32_t d[3] = {1001, 0, 0}, e[3] = {2000, 0, 0}, f[3] = {2000, 1000, 0};
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(d, e, f);
    Affine quarter;
    quarter.scale = 0.25;
    quarter.dx = quarter.dy = 0;
    MStlBaseOperator3DTransform2 op(&quarter, &mesh);
    ASSERT_TRUE(op.Run());
    EXPECT_EQ(mesh.CountTriangles(), 2u);
    mesh.RemoveUnusedPointsAndUpdate(true);
    EXPECT_EQ(mesh.CountPoints(), 5);
    MStlPoint* shared = mesh.FindPoint(250, 0, 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->fanCount, 2u);
}

TEST(PointTransform, SplitCodesTileTheTriangle)
{
    // The pieces of each code, corners 0-2 P, Q, R and 3-5 the midpoints of edges 0-2.
    struct Row {
        std::vector<std::array<int, 3>> added;
        std::array<int, 3> kept;
    };
    enum { P, Q, R, PQ, QR, RP };
    const Row rows[8] = {
        {{}, {P, Q, R}},
        {{{P, PQ, R}}, {PQ, Q, R}},
        {{{P, Q, QR}}, {P, QR, R}},
        {{{PQ, Q, QR}, {PQ, QR, R}}, {P, PQ, R}},
        {{{Q, R, RP}}, {P, Q, RP}},
        {{{PQ, R, RP}, {PQ, RP, P}}, {PQ, Q, R}},
        {{{QR, R, RP}, {RP, P, QR}}, {P, Q, QR}},
        {{{PQ, Q, QR}, {QR, R, RP}, {PQ, QR, RP}}, {P, PQ, RP}},
    };
    const double xy[6][2] = {{0, 0}, {8, 0}, {2, 6}, {4, 0}, {5, 3}, {1, 3}};
    auto area = [&](int a, int b, int c) {
        return (xy[b][0] - xy[a][0]) * (xy[c][1] - xy[a][1]) - (xy[b][1] - xy[a][1]) * (xy[c][0] - xy[a][0]);
    };
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        int added[3][3], kept[3];
        const int n = MStlBaseOperator3DTransform2::SplitPattern(code, added, kept);
        ASSERT_EQ(size_t(n), rows[code].added.size());
        EXPECT_EQ((std::array<int, 3>{kept[0], kept[1], kept[2]}), rows[code].kept);
        double sum = area(kept[0], kept[1], kept[2]);
        EXPECT_GT(area(kept[0], kept[1], kept[2]), 0);
        std::set<std::pair<int, int>> directed = {{kept[0], kept[1]}, {kept[1], kept[2]}, {kept[2], kept[0]}};
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ((std::array<int, 3>{added[i][0], added[i][1], added[i][2]}), rows[code].added[size_t(i)]);
            EXPECT_GT(area(added[i][0], added[i][1], added[i][2]), 0); // same turning sense
            sum += area(added[i][0], added[i][1], added[i][2]);
            for (int k = 0; k < 3; ++k)
                directed.insert({added[i][k], added[i][(k + 1) % 3]});
        }
        EXPECT_DOUBLE_EQ(sum, area(P, Q, R));
        // A split edge runs only as its two halves, an unsplit one whole: no T-junction.
        for (int k = 0; k < 3; ++k) {
            const int a = k, b = (k + 1) % 3, m = 3 + k;
            if (code & (1 << k)) {
                EXPECT_TRUE(directed.count({a, m}) && directed.count({m, b}));
                EXPECT_FALSE(directed.count({a, b}));
            } else {
                EXPECT_TRUE(directed.count({a, b}));
            }
        }
    }
}

} // namespace
