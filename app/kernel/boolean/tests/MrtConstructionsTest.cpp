/*
 * Compares the exact intersection of three planes, and of two segments in a plane, with results
 * worked out separately in rational numbers. The fixture supplies mesh points, graph planes and
 * random coordinates; the helpers below it compute normals and solve the plane equations without
 * using the constructions under test. The random cases skip degenerate input and then require that
 * enough rounds were left. The last case makes allocation fail at every possible stage and counts
 * the blocks that remain.
 */
#include "ChunkRefusal.h"

#include "ExactTestSupport.h"
#include "kernel/boolean/arrangement/MrtConstructions.h"
#include "kernel/boolean/arrangement/MrtPredicates.h"

using namespace exact_test;

namespace {

class Constructions : public PoolTest {
protected:
    using V3 = std::array<BigRat, 3>;

    static V3 Exact(const MrtRationalStlPoint& p)
    {
        return {ExactCoordinate(p, 0), ExactCoordinate(p, 1), ExactCoordinate(p, 2)};
    }

    // A graph plane on a triangle: its normal and the projection its normal chooses.
    static MrtGraphPlane PlaneOf(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
    {
        MrtGraphPlane g;
        g.origin = a;
        MrtTriangleNormal(a, b, c, g.normal[0], g.normal[1], g.normal[2]);
        // The axis that is dropped must have a normal component other than 0, or the plane would
        // be seen edge-on and its points could not be lifted back. For z = 3 the normal has only a
        // z part, which gives 4. A zero normal also ends up at 4, so callers with random points
        // have to rule it out.
        g.projection = g.normal[1] != 0 ? 2 : g.normal[0] != 0 ? 6 : 4;
        return g;
    }

    // Gives values from -range to range, both included: for 30 there are 61 remainders, 0 becomes
    // -30 and 60 becomes 30. The remainder is made signed before the subtraction, which could not
    // go below zero otherwise.
    int32_t Coordinate(int32_t range) { return int32_t(int64_t(rng() % (2 * uint64_t(range) + 1)) - range); }

    MeshPoints mesh;
    // The seed is fixed and every test gets its own fixture, so a round number in a failure
    // message leads back to the same input.
    std::mt19937_64 rng{53};
};

BigRat Dot(const std::array<BigRat, 3>& a, const std::array<BigRat, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::array<BigRat, 3> NormalOf(const MStlPoint* a, const MStlPoint* b, const MStlPoint* c)
{
    // The differences are formed before the change to rational numbers. Coordinates within
    // 536870911 keep them at 1073741822 or less, which fits 32 bits.
    const BigRat bx = b->x - a->x, by = b->y - a->y, bz = b->z - a->z;
    const BigRat cx = c->x - a->x, cy = c->y - a->y, cz = c->z - a->z;
    return {by * cz - cy * bz, cx * bz - bx * cz, bx * cy - cx * by};
}

std::array<BigRat, 3> At(const MStlPoint* p)
{
    return {BigRat(p->x), BigRat(p->y), BigRat(p->z)};
}

// The solution of three plane equations by Cramer's rule; false when they do not meet in a point.
bool SolvePlanes(const std::array<std::array<BigRat, 3>, 3>& n, const std::array<BigRat, 3>& d,
                 std::array<BigRat, 3>& x)
{
    auto det = [](const std::array<std::array<BigRat, 3>, 3>& m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // The arithmetic is exact, so comparing with 0 needs no tolerance. `x` is left as it was when
    // the planes are rejected.
    const BigRat D = det(n);
    if (D == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        auto m = n;
        for (int r = 0; r < 3; ++r)
            m[r][k] = d[r];
        x[k] = det(m) / D;
    }
    return true;
}

} // namespace

TEST_F(Constructions, ThreeAxisPlanesMeetExactly)
{
    const MStlPoint* a[3] = {mesh.Add(1, 0, 0), mesh.Add(1, 4, 0), mesh.Add(1, 0, 4)}; // x = 1
    const MStlPoint* b[3] = {mesh.Add(0, 2, 0), mesh.Add(0, 2, 6), mesh.Add(6, 2, 0)}; // y = 2
    const MrtGraphPlane g = PlaneOf(mesh.Add(0, 0, 3), mesh.Add(5, 0, 3), mesh.Add(0, 5, 3)); // z = 3
    EXPECT_EQ(g.projection, 4);
    auto p = MrtIntersectThreePlanes(a, b, g);
    EXPECT_EQ(Exact(*p), (V3{1, 2, 3}));
    const BigInt w = ToBig(p->GetDenominator());
    // The normals are (16, 0, 0), (0, 36, 0) and (0, 0, 25) with determinant 14400, so a
    // denominator that is not reduced is far above 1.
    EXPECT_GT(w, 1); // the normals' lengths stay in all four numbers
    EXPECT_EQ(ToBig(p->GetNumerator(0)), w);
    EXPECT_EQ(ToBig(p->GetNumerator(1)), 2 * w);
    EXPECT_EQ(ToBig(p->GetNumerator(2)), 3 * w);
    int32_t x, y, z;
    p->GetRoundedCoordinates(x, y, z);
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{1, 2, 3}));

    // The same position from the crossing of two segments in the plane z = 3.
    MrtRationalStlIntegerPoint p1(mesh.Add(0, 0, 3)), p2(mesh.Add(2, 4, 3)), q1(mesh.Add(0, 4, 3)), q2(mesh.Add(2, 0, 3));
    auto crossing = MrtIntersectConstraintSegments(g, p1, p2, q1, q2);
    EXPECT_EQ(Exact(*crossing), (V3{1, 2, 3}));
    // The two constructions may arrive at different denominators for the same position; the
    // comparison has to go by value.
    EXPECT_EQ(ComparePoints(*p, *crossing), 0);
    MrtRationalStlIntegerPoint same(mesh.Add(1, 2, 3));
    EXPECT_EQ(ComparePoints(same, *p), 0);
}

TEST_F(Constructions, RandomPlaneTriplesMatchCppRational)
{
    int solved = 0;
    for (int round = 0; round < 300; ++round) {
        // Full range now and then: differences then need 30 bits.
        const int32_t range = round % 3 == 0 ? 536870911 : round % 3 == 1 ? 1000 : 30;
        const MStlPoint* t[9];
        for (auto& p : t)
            p = mesh.Add(Coordinate(range), Coordinate(range), Coordinate(range));
        const MrtGraphPlane g = PlaneOf(t[6], t[7], t[8]);
        std::array<std::array<BigRat, 3>, 3> n{NormalOf(t[0], t[1], t[2]), NormalOf(t[3], t[4], t[5]),
                                               NormalOf(t[6], t[7], t[8])};
        // Each plane is written as n * x = d, with d taken from the first corner of its triangle.
        const std::array<BigRat, 3> d{Dot(n[0], At(t[0])), Dot(n[1], At(t[3])), Dot(n[2], At(t[6]))};
        std::array<BigRat, 3> expected;
        if (!SolvePlanes(n, d, expected))
            continue;
        ++solved;
        // The first two planes are handed over as three corners each, the third as a graph plane
        // with its normal already computed.
        auto p = MrtIntersectThreePlanes(t, t + 3, g);
        ASSERT_EQ(Exact(*p), expected) << round;
        EXPECT_EQ(p->GetDenominator().sign, 1);
        for (int axis = 0; axis < 3; ++axis) {
            // The bounds must enclose the exact value, so they are compared as rational numbers
            // and not after rounding it to double.
            EXPECT_LE(ExactDouble(p->GetLowerBound(axis)), expected[axis]);
            EXPECT_GE(ExactDouble(p->GetUpperBound(axis)), expected[axis]);
        }
    }
    EXPECT_GT(solved, 250);
}

TEST_F(Constructions, SegmentCrossingIsLiftedOntoThePlane)
{
    // The plane x + 2y + 3z = 30 seen along z; two of the four ends are rational.
    MrtGraphPlane g;
    g.origin = mesh.Add(0, 0, 10);
    g.normal[0] = 1;
    g.normal[1] = 2;
    g.normal[2] = 3;
    g.projection = 4; // (x, y)
    MrtRationalStlIntegerPoint p1(mesh.Add(0, 0, 10)), p2(mesh.Add(4, 4, 6));
    auto q1 = MakeRational(0, 4, BigRat(22, 3));
    auto q2 = MakeRational(4, 0, BigRat(26, 3));
    auto x = MrtIntersectConstraintSegments(g, p1, p2, *q1, *q2);
    // All four ends satisfy the plane equation, for example 0 + 2 * 4 + 3 * 22/3 = 30. The
    // segments cross at (2, 2) in the projection, and 2 + 4 + 3 * 8 = 30 gives the height 8.
    EXPECT_EQ(Exact(*x), (V3{2, 2, 8}));
    EXPECT_EQ(x->GetDenominator().sign, 1);

    // Random planes, each in the projection its normal chooses, with ends that cross properly.
    int crossed = 0;
    for (int round = 0; round < 400; ++round) {
        const int32_t range = round % 2 ? 100000 : 50;
        const MStlPoint* t[3] = {mesh.Add(Coordinate(range), Coordinate(range), Coordinate(range)),
                                 mesh.Add(Coordinate(range), Coordinate(range), Coordinate(range)),
                                 mesh.Add(Coordinate(range), Coordinate(range), Coordinate(range))};
        const MrtGraphPlane plane = PlaneOf(t[0], t[1], t[2]);
        if (plane.normal[0] == 0 && plane.normal[1] == 0 && plane.normal[2] == 0)
            continue;
        const int u = plane.U(), v = plane.V(), d = plane.D();
        const std::array<BigRat, 3> n{BigRat(plane.normal[0]), BigRat(plane.normal[1]), BigRat(plane.normal[2])};
        const BigRat c = Dot(n, At(t[0]));
        // Four points of the plane at random rational (u, v).
        std::array<V3, 4> ends;
        std::unique_ptr<MrtRationalStlRationalPoint> pts[4];
        for (int k = 0; k < 4; ++k) {
            V3 e;
            e[u] = BigRat(Coordinate(range), 1 + int(rng() % 3));
            e[v] = BigRat(Coordinate(range), 1 + int(rng() % 3));
            // Solves the plane equation for the dropped coordinate. The division is possible
            // because PlaneOf chose the projection and the zero normal was skipped above.
            e[d] = (c - n[u] * e[u] - n[v] * e[v]) / n[d];
            ends[k] = e;
            pts[k] = MakeRational(e[0], e[1], e[2], rng() % 2 ? 1 : -2);
        }
        auto orient = [u, v](const V3& a, const V3& b, const V3& p) {
            return Sign((b[u] - a[u]) * (p[v] - a[v]) - (b[v] - a[v]) * (p[u] - a[u]));
        };
        // Each segment must have the ends of the other strictly on opposite sides. An end on the
        // other line gives 0 and is skipped, so the segments are never parallel and `den` below is
        // not 0.
        if (orient(ends[0], ends[1], ends[2]) * orient(ends[0], ends[1], ends[3]) != -1 ||
            orient(ends[2], ends[3], ends[0]) * orient(ends[2], ends[3], ends[1]) != -1)
            continue;
        ++crossed;
        // The crossing in the projection: P1 + s (P2 - P1).
        const BigRat den = (ends[1][u] - ends[0][u]) * (ends[3][v] - ends[2][v]) -
                           (ends[1][v] - ends[0][v]) * (ends[3][u] - ends[2][u]);
        const BigRat s = ((ends[2][u] - ends[0][u]) * (ends[3][v] - ends[2][v]) -
                          (ends[2][v] - ends[0][v]) * (ends[3][u] - ends[2][u])) /
                         den;
        V3 expected;
        // The projection is linear, so the parameter found in (u, v) holds for the dropped
        // coordinate too.
        for (int k = 0; k < 3; ++k)
            expected[k] = ends[0][k] + s * (ends[1][k] - ends[0][k]);
        auto p = MrtIntersectConstraintSegments(plane, *pts[0], *pts[1], *pts[2], *pts[3]);
        ASSERT_EQ(Exact(*p), expected) << round;
        EXPECT_EQ(p->GetDenominator().sign, 1);
        EXPECT_EQ(Dot(n, Exact(*p)), c);
    }
    EXPECT_GT(crossed, 50);
}

TEST_F(Constructions, AllocationFailureLeavesNoTemporary)
{
    if (!exact_test::kRefusesChunks)
        GTEST_SKIP() << "this run time keeps its own allocation functions";
    // Large coordinates: the numbers need several size classes.
    const int32_t m = 500000000;
    const MStlPoint* a[3] = {mesh.Add(1, 0, 0), mesh.Add(m, 4, 7), mesh.Add(1, -m, m)};
    const MStlPoint* b[3] = {mesh.Add(0, 2, 0), mesh.Add(m, 2, -m), mesh.Add(6, m, 0)};
    const MrtGraphPlane g = PlaneOf(mesh.Add(0, 0, 3), mesh.Add(m, 1, 3), mesh.Add(0, m, m - 7));
    // The inputs live in the test's pool, the construction runs in a fresh one.
    MrtRationalStlIntegerPoint p1(mesh.Add(-m, -m, 3)), p2(mesh.Add(m, m - 1, 6));
    auto q1 = MakeRational(-m, m, BigRat(7, 3));
    auto q2 = MakeRational(m, BigRat(-m, 7), BigRat(2, 3));
    for (int which = 0; which < 2; ++which) {
        int failures = 0;
        bool done = false;
        // The budget grows by one until the construction succeeds, so each earlier pass fails at a
        // later allocation than the one before.
        for (long budget = 0; !done; ++budget) {
            // A new manager for each pass holds only the blocks of this construction, so its count
            // shows directly what was left behind. It is declared before the scope and the result
            // and therefore outlives both.
            HvnRational::MemoryManager fresh;
            HvnRational::CurrentScope current(&fresh);
            exact_test::ChunkBudget limit(budget);
            try {
                std::unique_ptr<MrtRationalStlRationalPoint> p = which == 0
                    ? MrtIntersectThreePlanes(a, b, g)
                    : MrtIntersectConstraintSegments(g, p1, p2, *q1, *q2);
                EXPECT_EQ(fresh.GetBlockCount(), 5u) << which; // the point and its four numbers
                done = true;
            } catch (const std::bad_alloc&) {
                // On entry to the handler the stack is already unwound, so any block still counted
                // was not released by the construction.
                ASSERT_EQ(fresh.GetBlockCount(), 0u) << which << " " << budget;
                ++failures;
            }
        }
        EXPECT_GE(failures, 3) << which; // the run needs chunks of several sizes
    }
}
