/*
 * Checks the squared distances and crossings behind triangle-to-triangle queries, from single
 * segments and boxes up to a tree search over a mesh. Small tables and hand-placed triangles give
 * answers that can be worked out on paper. Random cases are compared with slower references: a
 * numeric search over corners and edges for one pair, and a plain loop over the indexed triangles
 * for the tree. The random generators have fixed seeds, so a failing trial number can be run
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <random>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/geometry/predicates/PointTriangleDistance.h"
#include "kernel/geometry/VectorMath.h"

namespace {

using P = MMPoint3d<double>;

// The direction follows the corner order by the right-hand rule: (0,0,0), (10,0,0), (0,10,0) gives
// the cross product (0,0,100) and so (0,0,1). Corners on one line give a zero vector with no
// direction, which is why the random test drops such triangles before it calls this.
P UnitNormal(const P c[3])
{
    P n = Cross(c[1] - c[0], c[2] - c[0]);
    NormalizeVector(n);
    return n;
}

double PointToTriangle(const P& p, const P c[3])
{
    // The point goes second, between the first corner and the other two. The result is squared,
    // like the other distances compared here.
    return GetPointTriangleDistance2(c[0], p, c[1], c[2], nullptr);
}

// Least of a convex function on [0, 1] by ternary search.
template <class F>
double MinimumOnUnit(F f)
{
    // Each round keeps two thirds of the interval, so 40 rounds shrink it to about 9e-8. Where
    // f(m1) and f(m2) are equal, a convex f has its least value between them, so dropping either
    // end is right.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (f(m1) < f(m2))
            hi = m2;
        else
            lo = m1;
    }
    // When the minimum is at 0, lo never moves and the end itself is rated; when it is at 1, lo
    // stops just short of it.
    return f(lo);
}

// Squared distance of two segments, searched numerically: independent of the line
// formula the code uses.
double SegmentToSegment(const P& a0, const P& a1, const P& b0, const P& b1)
{
    // The squared distance is convex in s and t together, so its least value over t is still
    // convex in s, and the outer search may use the same ternary method. One pair costs 81 outer
    // times 81 inner evaluations.
    return MinimumOnUnit([&](double s) {
        const P p = a0 + (a1 - a0) * s;
        return MinimumOnUnit([&](double t) { return VectorLength2(b0 + (b1 - b0) * t - p); });
    });
}

// The distance of two triangles that do not cross: the least of corner-to-triangle and
// edge-to-edge distances.
double BruteDistance(const P a[3], const P b[3])
{
    // Covers six corner tests and nine edge pairs. An edge piercing the other triangle's inside
    // would still give a positive value here, so callers must sort out crossing pairs first.
    double best = DBL_MAX;
    for (int k = 0; k < 3; ++k) {
        best = std::min(best, PointToTriangle(a[k], b));
        best = std::min(best, PointToTriangle(b[k], a));
        for (int j = 0; j < 3; ++j)
            best = std::min(best, SegmentToSegment(a[k], a[(k + 1) % 3], b[j], b[(j + 1) % 3]));
    }
    return best;
}

struct CrossCase {
    const char* name;
    P s, e;
    bool crosses;
};

} // namespace

TEST(SegmentCrossesTriangle, TableOfCases)
{
    const P tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const P n{0, 0, 1};
    // Touching the border does not count as crossing: the corner, edge and tilted cases expect
    // false, the last one meeting z = 0 at (5, 0, 0) on an edge. Ending exactly on the plane
    // inside the triangle does count.
    const CrossCase cases[] = {
        {"through the inside", {2, 3, -5}, {2, 3, 5}, true},
        {"ending on the plane inside", {2, 3, -5}, {2, 3, 0}, true},
        {"stopping short of the plane", {2, 3, -5}, {2, 3, -1}, false},
        {"in the plane across the inside", {-5, 2, 0}, {15, 2, 0}, false},
        {"through a corner", {10, 0, -5}, {10, 0, 5}, false},
        {"through an edge", {5, 5, -5}, {5, 5, 5}, false},
        {"along an edge, tilted", {-1, 0, -1}, {11, 0, 1}, false},
        {"beside the triangle", {8, 8, -5}, {8, 8, 5}, false},
        {"almost parallel", {2, 3, 0}, {12, 3, 1e-9}, false},
    };
    for (const CrossCase& c : cases) {
        // A preset value no case produces, so that a rejected segment can be shown to leave the
        // output point alone.
        P x{-1, -1, -1};
        EXPECT_EQ(SegmentCrossesTriangle(tri, n, c.s, c.e, x), c.crosses) << c.name;
        // Both accepted segments meet the plane at (2, 3, 0). The bound is on a squared length:
        // 1e-18 allows an error of 1e-9.
        if (c.crosses)
            EXPECT_NEAR(VectorLength2(x - P{2, 3, 0}), 0.0, 1e-18) << c.name;
        else
            EXPECT_EQ(x, (P{-1, -1, -1})) << c.name;
    }
}

TEST(BoxSquaredDistance, TableOfCases)
{
    // Boxes are laid out as low and high per axis: x, then y, then z.
    const double query[6] = {0, 10, 0, 10, 0, 10};
    struct Case {
        double box[6];
        // The sum over the axes of the squared gap between the two ranges, with 0 for an axis
        // where they overlap or touch. The last case has gaps 1, 2 and 5, so 1 + 4 + 25 = 30.
        double d2;
    } cases[] = {
        {{2, 3, 2, 3, 2, 3}, 0},            // inside
        {{-5, 20, -5, 20, -5, 20}, 0},      // around
        {{10, 12, 0, 1, 0, 1}, 0},          // touching a face
        {{13, 14, 0, 10, 0, 10}, 9},        // above in x
        {{0, 10, -8, -4, 0, 10}, 16},       // below in y
        {{-3, -1, 12, 15, 15, 20}, 1 + 4 + 25}, // off a corner
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoxSquaredDistance(query, c.box), c.d2);
        // The table holds whole numbers, so the conversion loses nothing and the integer box must
        // give exactly the same result.
        const int32_t ibox[6] = {int32_t(c.box[0]), int32_t(c.box[1]), int32_t(c.box[2]),
                                 int32_t(c.box[3]), int32_t(c.box[4]), int32_t(c.box[5])};
        EXPECT_EQ(BoxSquaredDistance(query, ibox), c.d2);
    }
}

TEST(ClosestPointsOfTriangles, CrossingGivesZeroAtTheFirstCrossing)
{
    const P a[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    // B's first edge pierces A at (2, 2, 0); its later edges pierce too, elsewhere.
    const P b[3] = {{2, 2, -5}, {2, 2, 5}, {3, 1, 5}};
    P pa, pb;
    // Exactly 0.0 is the sign of a crossing, and the random test below branches on it. B's third
    // edge meets z = 0 at (2.5, 1.5, 0), so the next check tells the first crossing from a later
    // one.
    EXPECT_EQ(ClosestPointsOfTriangles(a, UnitNormal(a), b, UnitNormal(b), pa, pb), 0.0);
    EXPECT_NEAR(VectorLength(pa - P{2, 2, 0}), 0.0, 1e-12);
    EXPECT_EQ(pa, pb);
}

TEST(ClosestPointsOfTriangles, ParallelTrianglesUseTheCorners)
{
    // B lies 7 above A, its first corner over A's inside: that corner and its foot.
    const P a[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const P b[3] = {{2, 2, 7}, {12, 2, 7}, {2, 12, 7}};
    P pa, pb;
    // Many point pairs are 7 apart here, so the checks ask for the squared distance 49 and for
    // points lying on their own triangles, not for particular coordinates.
    EXPECT_DOUBLE_EQ(ClosestPointsOfTriangles(a, UnitNormal(a), b, UnitNormal(b), pa, pb), 49.0);
    EXPECT_DOUBLE_EQ(VectorLength2(pa - pb), 49.0);
    EXPECT_NEAR(PointToTriangle(pa, a), 0.0, 1e-12);
    EXPECT_NEAR(PointToTriangle(pb, b), 0.0, 1e-12);
}

TEST(ClosestPointsOfTriangles, SkewEdgesUseTheEdgeStep)
{
    // A's edge along x at z = 0 and B's edge along y at z = 3 pass over each other inside
    // both edges; every corner is farther.
    const P a[3] = {{-10, 0, 0}, {10, 0, 0}, {0, -5, -10}};
    const P b[3] = {{0, -10, 3}, {0, 10, 3}, {5, 0, 13}};
    P pa, pb;
    const double d2 = ClosestPointsOfTriangles(a, UnitNormal(a), b, UnitNormal(b), pa, pb);
    EXPECT_NEAR(d2, 9.0, 1e-9);
    EXPECT_NEAR(VectorLength(pa - P{0, 0, 0}), 0.0, 1e-9);
    EXPECT_NEAR(VectorLength(pb - P{0, 0, 3}), 0.0, 1e-9);
    // Guards the setup: if a corner were as near as the two edges, the test could pass without any
    // edge-to-edge work.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(PointToTriangle(a[k], b), 9.0 + 1e-6);
        EXPECT_GT(PointToTriangle(b[k], a), 9.0 + 1e-6);
    }
}

TEST(ClosestPointsOfTriangles, RandomPairsMatchBruteForce)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> c(-50, 50), shift(-60, 60);
    int crossed = 0, apart = 0;
    for (int trial = 0; trial < 400; ++trial) {
        P a[3], b[3];
        // Values in a braced list are evaluated from left to right, so the random draws keep a
        // fixed order.
        const P off{double(shift(rng)), double(shift(rng)), double(shift(rng))};
        for (int k = 0; k < 3; ++k) {
            a[k] = {double(c(rng)), double(c(rng)), double(c(rng))};
            b[k] = P{double(c(rng)), double(c(rng)), double(c(rng))} + off;
        }
        // The length of the cross product is twice the area. With whole-number corners a nonzero
        // one is at least 1, so this drops just the triangles whose corners lie on one line.
        if (VectorLength(Cross(a[1] - a[0], a[2] - a[0])) < 1 || VectorLength(Cross(b[1] - b[0], b[2] - b[0])) < 1)
            continue;
        P pa, pb;
        const double d2 = ClosestPointsOfTriangles(a, UnitNormal(a), b, UnitNormal(b), pa, pb);
        EXPECT_NEAR(PointToTriangle(pa, a), 0.0, 1e-6) << trial;
        EXPECT_NEAR(PointToTriangle(pb, b), 0.0, 1e-6) << trial;
        // The tolerance grows with the value: about 1e-6 near zero, about 0.01 for a squared
        // distance of 10000.
        EXPECT_NEAR(VectorLength2(pa - pb), d2, 1e-6 * (1 + d2)) << trial;
        if (d2 == 0.0) {
            ++crossed;
            continue;
        }
        ++apart;
        EXPECT_NEAR(d2, BruteDistance(a, b), 1e-6 * (1 + d2)) << trial;
    }
    // Without these two checks a change in the random ranges could leave one branch untested
    // unnoticed.
    EXPECT_GT(crossed, 10);
    EXPECT_GT(apart, 10);
}

TEST(TriangleDistance, MeshTrianglesAndMissingOnes)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(0, 0, 0, 1000, 0, 0, 0, 1000, 0);
    MStlTriangle* c = mesh.AddTriangle(200, 200, 300, 1200, 200, 300, 200, 1200, 300);
    P pt, pc;
    // The second triangle lies 300 above the first with a corner over its inside, so the result is
    // 300 * 300. The output points are optional.
    EXPECT_DOUBLE_EQ(TriangleDistance(t, c, &pt, &pc), 90000.0);
    EXPECT_DOUBLE_EQ(VectorLength2(pt - pc), 90000.0);
    EXPECT_DOUBLE_EQ(TriangleDistance(t, c, nullptr, nullptr), 90000.0);
    // A missing triangle gives 0, the same value as touching ones, so a caller that must tell them
    // apart has to test for null itself.
    EXPECT_EQ(TriangleDistance(nullptr, c, &pt, &pc), 0.0);
    EXPECT_EQ(TriangleDistance(t, nullptr, nullptr, nullptr), 0.0);
}

TEST(TriangleBoxTree, NearestFirstSearchFindsTheClosestTriangle)
{
    MStlBase mesh;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> pos(-20000, 20000), off(-800, 800);
    for (int i = 0; i < 1500; ++i) {
        const int32_t x = pos(rng), y = pos(rng), z = pos(rng);
        int32_t o[6]; // drawn in order: a call's arguments are made in no set order
        for (int32_t& v : o)
            v = off(rng);
        mesh.AddTriangle(x, y, z, x + o[0], y + o[1], z + o[2], x + o[3], y + o[4], z + o[5]);
    }
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    // Queries are kept out of the tree; otherwise each would find itself at distance 0.
    const std::vector<MStlTriangle*> queries(all.begin(), all.begin() + 40);
    const std::vector<MStlTriangle*> indexed(all.begin() + 40, all.end());
    const TriangleBoxTree tree(indexed.begin(), indexed.end(), false, false, 3);
    for (MStlTriangle* q : queries) {
        double box[6];
        TriangleBoxTree::TriangleQueryBox(*q, box);
        // The bound goes in and out: it starts as the limit and ends as the squared distance of
        // the best triangle.
        double bound2 = DBL_MAX;
        MStlTriangle* best = nullptr;
        size_t rated = 0;
        tree.SearchNearestFirst(box, bound2, best, [&](MStlTriangle* c) {
            ++rated;
            return TriangleDistance(q, c, nullptr, nullptr);
        });
        double brute = DBL_MAX;
        for (MStlTriangle* c : indexed)
            brute = std::min(brute, TriangleDistance(q, c, nullptr, nullptr));
        ASSERT_NE(best, nullptr);
        // Exact equality is fair, since both sides come from TriangleDistance with the same
        // arguments.
        EXPECT_EQ(bound2, brute);
        EXPECT_EQ(TriangleDistance(q, best, nullptr, nullptr), brute);
        EXPECT_LT(rated, indexed.size() / 4) << "the search should prune";

        // A bound below every triangle finds nothing and stays (a query that touches one
        // has no such bound).
        if (brute == 0)
            continue;
        double small = brute * 0.5;
        MStlTriangle* none = nullptr;
        tree.SearchNearestFirst(box, small, none, [&](MStlTriangle* c) { return TriangleDistance(q, c, nullptr, nullptr); });
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(small, brute * 0.5);
    }
}

TEST(TriangleBoxTree, NearestFirstSearchSkipsUnfiniteRatingsAndEmptyTrees)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0);
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](MStlTriangle* t) { all.push_back(t); });
    const double box[6] = {0, 1, 0, 1, 0, 1};
    const TriangleBoxTree tree(all.begin(), all.end(), false, false, 3);
    double bound2 = DBL_MAX;
    MStlTriangle* best = nullptr;
    // A NaN rating must change neither the best triangle nor the bound.
    tree.SearchNearestFirst(box, bound2, best, [](MStlTriangle*) { return std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_EQ(best, nullptr);
    EXPECT_EQ(bound2, DBL_MAX);
    const TriangleBoxTree empty(all.begin(), all.begin(), false, false, 3);
    // The bound is still DBL_MAX, so a rating of 0.0 would win if the empty tree called the
    // function at all.
    empty.SearchNearestFirst(box, bound2, best, [](MStlTriangle*) { return 0.0; });
    EXPECT_EQ(best, nullptr);
}
