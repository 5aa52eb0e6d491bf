// Exact meeting of two triangles on integer positions: crossing, touching and overlapping
// count, meeting only in shared corners or a shared edge does not; the answer does not
// depend on the order of the corners or of the two triangles, and it stays exact where the
// coordinates are large and a point lies one lattice step off a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kernel/geometry/predicates/GridTriangleCrossing.h"
#include "GridTriangleTestSupport.h"

namespace {

using grid_triangle_test::T;

// Every order of the corners of both, either triangle first.
void ExpectCross(const T& a, const T& b, bool expected)
{
    grid_triangle_test::ForEveryOrder(a, b, [&](const T& p, const T& q, int shift, int flip) {
        EXPECT_EQ(GridTrianglesCross(p.data(), q.data()), expected) << "shift " << shift << " flip " << flip;
    });
}

TEST(GridTriangleCrossing, MeetingBeyondSharedCornersCounts)
{
    const T base = {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    struct Case {
        std::string name;
        T other;
        bool cross;
    };
    const Case cases[] = {
        {"apart", {{{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}}, false},
        {"piercing", {{{2, 2, -5}, {3, 2, 5}, {2, 3, 5}}}, true},
        {"a corner on the face", {{{2, 2, 0}, {3, 2, 5}, {2, 3, 5}}}, true},
        {"a corner on an edge", {{{5, 0, 0}, {5, -3, 5}, {6, -3, 5}}}, true},
        {"an edge across an edge", {{{5, -2, 1}, {5, 2, -1}, {5, -2, 5}}}, true},
        {"coplanar, overlapping", {{{1, 1, 0}, {20, 1, 0}, {1, 20, 0}}}, true},
        {"coplanar, apart", {{{6, 6, 0}, {16, 6, 0}, {6, 16, 0}}}, false},
        {"sharing a corner, elsewhere", {{{0, 0, 0}, {-10, 0, 3}, {0, -10, 3}}}, false},
        {"sharing a corner, folded through", {{{0, 0, 0}, {3, 3, -5}, {3, 3, 5}}}, true},
        {"sharing a corner, coplanar overlap", {{{0, 0, 0}, {10, 10, 0}, {1, 10, 0}}}, true},
        {"sharing a corner, coplanar apart", {{{0, 0, 0}, {-10, 0, 0}, {0, -10, 0}}}, false},
        {"sharing a corner, along an edge", {{{0, 0, 0}, {5, 0, 0}, {5, 0, 5}}}, true},
        {"sharing an edge, bent", {{{10, 0, 0}, {0, 10, 0}, {10, 10, 4}}}, false},
        {"sharing an edge, flat", {{{10, 0, 0}, {0, 10, 0}, {10, 10, 0}}}, false},
        {"sharing an edge, folded flat", {{{10, 0, 0}, {0, 10, 0}, {2, 2, 0}}}, true},
        {"the same corners", {{{0, 10, 0}, {10, 0, 0}, {0, 0, 0}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCross(base, c.other, c.cross);
    }
}

TEST(GridTriangleCrossing, LargeCoordinatesStayExact)
{
    // q lies exactly one lattice step above the plane of o, p1, p2: doubles give the
    // determinant the wrong sign.
    const GridPosition o{0, 0, 0}, p1{217303387, 231552496, 216715805}, p2{-64529698, -70157922, 242411425};
    const GridPosition q{-20973347, -22167993, -60584571}, below{20973347, 22167993, 60584571};
    const GridPosition inPlane{p1[0] + p2[0], p1[1] + p2[1], p1[2] + p2[2]};
    EXPECT_EQ(GridOrientation(o, p1, p2, q), 1);
    EXPECT_EQ(GridOrientation(o, p1, p2, below), -1);
    EXPECT_EQ(GridOrientation(o, p1, p2, inPlane), 0);
    EXPECT_EQ(GridOrientation(p1, o, p2, q), -1);

    const T a = {o, p1, p2};
    auto shifted = [&](const GridPosition& by) {
        T t = a;
        for (GridPosition& p : t) {
            for (int k = 0; k < 3; ++k)
                p[k] += by[k];
        }
        return t;
    };
    // The same triangle one step above: parallel, apart.
    ExpectCross(a, shifted(q), false);
    // A triangle whose edge from one step above to one step below passes through o.
    ExpectCross(a, {q, below, {q[0], q[1], q[2] + 1000}}, true);
    // In the plane across the shared edge o-p1: on p2's side it overlaps, beyond it not.
    ExpectCross(a, {o, p1, inPlane}, true);
    const GridPosition across{p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    ExpectCross(a, {o, p1, across}, false);
}

TEST(GridTriangleCrossing, SegmentAgainstTriangle)
{
    const GridPosition t[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct Case {
        GridPosition p, q;
        bool meets;
    };
    const Case cases[] = {
        {{2, 2, -1}, {2, 2, 1}, true},    // through the face
        {{2, 2, 1}, {2, 2, 5}, false},    // above it
        {{2, 2, 0}, {2, 2, 5}, true},     // an end on the face
        {{20, 2, -1}, {20, 2, 1}, false}, // through the plane outside
        {{-5, 5, 0}, {5, -5, 0}, true},   // in the plane across a corner
        {{-5, 5, 0}, {-1, 5, 0}, false},  // in the plane beside it
        {{3, 3, 0}, {4, 4, 0}, true},     // in the plane inside it
        {{5, 5, -1}, {5, 5, 1}, true},    // through the long edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GridSegmentMeetsTriangle(c.p, c.q, t), c.meets);
        EXPECT_EQ(GridSegmentMeetsTriangle(c.q, c.p, t), c.meets);
    }
}

} // namespace
