/*
 * Covers the geometry and attribute helpers of a triangle, the closest point on a triangle, the
 * bend between two triangles that share an edge, and the collection of a point's neighbours. The
 * shapes are small and placed on the axes, so lengths, angles and regions can be worked out by
 * hand. Special results are pinned down as well: the value returned when no edge is shared, the
 * sign of a flat angle, and directions very close to the triangle. The neighbour tests also check
 * that the mesh's point states are unchanged afterwards.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleHelpers.h"
#include "kernel/mesh/features/MStlSurface.h"
#include <algorithm>
#include <vector>
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/geometry/predicates/ClosestPointOnTriangle.h"

namespace {

// Records the last triangle-created event of a mesh. CopyAttributesFrom raises that event too, and
// the test uses this to see which pair it reported.
class Created : public MStlCallback {
public:
    explicit Created(MStlBase* mesh)
    {
        // The observer needs its mesh before it can subscribe to one of the mesh's events.
        Attach(mesh);
        Subscribe(STL_EVENT_TRIANGLE_CREATED);
    }
    void Notify(int, void* data) override
    {
        // The cast relies on the single subscription above: the data is of this type for that
        // event only.
        const auto* r = static_cast<MStlEventTriangleCreated*>(data);
        created = r->triangle;
        source = r->source;
    }
    MStlTriangle* created = nullptr;
    MStlTriangle* source = nullptr;
};

MMPoint3d<double> P(double x, double y, double z)
{
    return {x, y, z};
}

} // namespace

TEST(MStlTriangleHelpers, BoxEdgesAndOtherCorner)
{
    MStlBase m;
    MStlPoint* a = m.AddPoint(0, 0, 0);
    MStlPoint* b = m.AddPoint(3, -4, 7);
    MStlPoint* c = m.AddPoint(-2, 5, 1);
    MStlTriangle* t = m.AddTriangle(a, b, c);
    ASSERT_NE(t, nullptr);
    int32_t box[6];
    t->GetBoundingBox(box);
    // The box runs minimum then maximum per axis: x, then y, then z.
    const int32_t expected[6] = {-2, 3, -4, 5, 0, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]) << i;
    // The longest edge is b-c with differences 5, -9 and 6. The shortest is a-c with 2, 5 and 1.
    EXPECT_DOUBLE_EQ(t->GetLongestEdgeLength(), std::sqrt(25.0 + 81.0 + 36.0));
    EXPECT_DOUBLE_EQ(t->GetShortestEdgeLength(), std::sqrt(4.0 + 25.0 + 1.0));
    EXPECT_EQ(t->GetOtherCorner(a, b), c);
    EXPECT_EQ(t->GetOtherCorner(c, b), a);
    // Null matches no corner, so the answer is the first corner that is not a.
    EXPECT_EQ(t->GetOtherCorner(a, nullptr), b);
}

TEST(MStlTriangleHelpers, FirstMarkBitAndMarking)
{
    MStlBase m;
    MStlTriangle* t = m.AddTriangle(m.AddPoint(0, 0, 0), m.AddPoint(1, 0, 0), m.AddPoint(0, 1, 0));
    ASSERT_NE(t, nullptr);
    const struct {
        uint8_t marks;
        int bit;
    } cases[] = {{0, 0}, {1, 0}, {12, 2}, {0x80, 7}};
    // The lowest set bit counts: 12 is 8 + 4, which gives bit 2. No mark at all gives 0, the same
    // as bit 0, so the result alone cannot tell the two apart.
    for (const auto& c : cases) {
        t->attributes[0] = c.marks;
        EXPECT_EQ(t->GetFirstMarkBit(), c.bit) << int(c.marks);
    }
    t->attributes[0] = 0;
    EXPECT_FALSE(t->IsMarked());
    t->Mark();
    EXPECT_TRUE(t->IsMarked());
    // The mesh's marking object has to agree with the triangle's own answer, since both look at
    // the same mark.
    EXPECT_EQ(m.GetMarking().IsMarked(t), true);
    t->Unmark();
    EXPECT_FALSE(t->IsMarked());
}

TEST(MStlTriangleHelpers, CopyAttributesFollowsItsOptions)
{
    MStlBase m;
    MStlTriangle* s = m.AddTriangle(m.AddPoint(0, 0, 0), m.AddPoint(1, 0, 0), m.AddPoint(0, 1, 0));
    MStlTriangle* t = m.AddTriangle(m.AddPoint(0, 0, 5), m.AddPoint(1, 0, 5), m.AddPoint(0, 1, 5));
    s->SetColor(0x00123456);
    s->attributes[0] = 5;
    // Only the low four bits are given a new value; the high four keep what the triangle already
    // had.
    s->attributes[1] = uint8_t((s->attributes[1] & 0xF0) | 0x0A);
    s->attributes[2] = 7;
    s->attributes[3] = 9;
    t->attributes[1] = uint8_t(t->attributes[1] | 0x05);
    // The target's high bits are remembered because they must survive the copy under all four
    // option pairs.
    const uint8_t highT = t->attributes[1] & 0xF0;
    // Created after both triangles exist, so it sees only the events of the copies and not those
    // of AddTriangle.
    Created seen(&m);
    struct Case {
        bool marks, flags;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        // Put back before each case, because values copied by an earlier case would otherwise pass
        // for a copy made by this one.
        t->attributes[0] = 0;
        t->attributes[1] = uint8_t(highT | 0x05);
        t->attributes[2] = t->attributes[3] = 0;
        t->SetColor(0x80FFFFFF);
        t->CopyAttributesFrom(s, c.marks, c.flags);
        EXPECT_EQ(t->GetColorRGB(), 0x123456u);
        EXPECT_EQ(t->attributes[0], c.marks ? 5 : 0);
        // With the flags option the low four bits come from the source, 0x0A, otherwise they stay
        // 0x05. The colour is copied in all four cases.
        EXPECT_EQ(t->attributes[1], uint8_t(highT | (c.flags ? 0x0A : 0x05)));
        EXPECT_EQ(t->attributes[2], c.flags ? 7 : 0);
        EXPECT_EQ(t->attributes[3], c.flags ? 9 : 0);
        EXPECT_EQ(seen.created, t);
        EXPECT_EQ(seen.source, s);
    }
}

TEST(MStlTriangleHelpers, DistanceToPointDirections)
{
    MStlBase m;
    MStlTriangle* t = m.AddTriangle(m.AddPoint(0, 0, 0), m.AddPoint(100, 0, 0), m.AddPoint(0, 100, 0));
    // Over the face the reported direction is the normal, so it is computed before the distances
    // are asked for.
    ASSERT_TRUE(t->CalculateNormal());
    double closest[3], dir[3];
    int region = 0;
    const double above[3] = {10, 10, 7};
    EXPECT_DOUBLE_EQ(t->DistanceToPoint(above, closest, region, dir), 7.0);
    EXPECT_EQ(region, 1);
    EXPECT_EQ(dir[2], 1.0);
    // Beyond corner 0: the unit vector from the corner to the point.
    const double off[3] = {-3, -4, 0};
    // The offset (-3, -4, 0) has length 5, so the unit direction is (-0.6, -0.8, 0).
    EXPECT_DOUBLE_EQ(t->DistanceToPoint(off, closest, region, dir), 5.0);
    EXPECT_EQ(region, 2);
    EXPECT_DOUBLE_EQ(dir[0], -0.6);
    EXPECT_DOUBLE_EQ(dir[1], -0.8);
    // Closer than 0.2: left unnormalised.
    const double near[3] = {-0.1, 50, 0};
    // The nearest point is (0, 50, 0) on the edge between corners 2 and 0. The direction is the
    // bare difference (-0.1, 0, 0), so a caller cannot count on unit length this close to the
    // triangle.
    EXPECT_NEAR(t->DistanceToPoint(near, closest, region, dir), 0.1, 1e-12);
    EXPECT_EQ(region, 7);
    EXPECT_NEAR(dir[0], -0.1, 1e-12);
    EXPECT_EQ(dir[1], 0.0);
}

TEST(ClosestPointOnTriangle, RegionsAndDistances)
{
    const MMPoint3d<double> c[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)};
    const MMPoint3d<double> n = P(0, 0, 1);
    // Region 1 is the face. Regions 2, 3 and 4 are the corners 0, 1 and 2, and 5, 6 and 7 are the
    // edges 0-1, 1-2 and 2-0. The function returns the squared distance: from (12, -1, 0) to
    // corner (10, 0, 0) it is 4 + 1 = 5.
    const struct {
        MMPoint3d<double> q;
        int region;
        double d2;
        MMPoint3d<double> closest;
    } cases[] = {
        {P(2, 3, 4), 1, 16, P(2, 3, 0)},      {P(-1, -1, 0), 2, 2, P(0, 0, 0)},  {P(12, -1, 0), 3, 5, P(10, 0, 0)},
        {P(-1, 12, 0), 4, 5, P(0, 10, 0)},    {P(5, -2, 1), 5, 5, P(5, 0, 1e9)}, {P(6, 6, 0), 6, 2, P(5, 5, 0)},
        {P(-3, 4, 0), 7, 9, P(0, 4, 0)},
    };
    for (const auto& k : cases) {
        MMPoint3d<double> x, d;
        int region = 0;
        EXPECT_DOUBLE_EQ(ClosestPointOnTriangle(c, n, k.q, x, region, d), k.d2) << k.q.x << "," << k.q.y;
        EXPECT_EQ(region, k.region) << k.q.x << "," << k.q.y;
        // A z of 1e9 in the table switches off the comparison of the closest point for that case.
        if (k.closest.z != 1e9) {
            EXPECT_DOUBLE_EQ(x.x, k.closest.x);
            EXPECT_DOUBLE_EQ(x.y, k.closest.y);
        }
        if (region == 1) {
            EXPECT_EQ(d.z, 1.0);
        } else {
            // From the closest point to q, on the normal's side.
            EXPECT_GT(d.x * n.x + d.y * n.y + d.z * n.z, -1e-12);
        }
    }
    // Off the face within 0.2 the direction stays the normal; beyond, it runs from the
    // closest point to q, turned to the normal's side (a zero dot product turns it too).
    const struct {
        // At (5, -0.25, -1) the way from the closest point is (0, -0.25, -1), which points against
        // the normal and is turned to (0, 0.25, 1). At z = +1 it already points along the normal
        // and is kept. The results are not scaled to length 1.
        MMPoint3d<double> q, direction;
    } directions[] = {
        {P(5, -0.125, 0), P(0, 0, 1)},
        {P(5, -0.25, 0), P(0, 0.25, 0)},
        {P(5, -0.25, -1), P(0, 0.25, 1)},
        {P(5, -0.25, 1), P(0, -0.25, 1)},
        {P(-3, -4, 0), P(3, 4, 0)},
    };
    for (const auto& k : directions) {
        MMPoint3d<double> x, d;
        int region = 0;
        ClosestPointOnTriangle(c, n, k.q, x, region, d);
        EXPECT_EQ(d, k.direction) << k.q.x << "," << k.q.y << "," << k.q.z;
    }
    // A vertical triangle (dominant axis y) and a degenerate one.
    const MMPoint3d<double> v[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 0, 10)};
    MMPoint3d<double> x, d;
    int region = 0;
    // The point lies 5 in front of the plane y = 0 and its foot (2, 0, 2) is inside, so the
    // squared distance is 25.
    EXPECT_DOUBLE_EQ(ClosestPointOnTriangle(v, P(0, -1, 0), P(2, 5, 2), x, region, d), 25.0);
    EXPECT_EQ(region, 1);
    // The corners lie on one line and the normal is zero, so no face can be hit. The nearest point
    // (3, 0, 0) is also on edge 2-0, but the edge 0-1 is the one reported.
    const MMPoint3d<double> line[3] = {P(0, 0, 0), P(5, 0, 0), P(10, 0, 0)};
    EXPECT_DOUBLE_EQ(ClosestPointOnTriangle(line, P(0, 0, 0), P(3, 2, 0), x, region, d), 4.0);
    EXPECT_EQ(region, 5);
}

TEST(MStlTriangleHelpers, SignedBendOfEdgePairs)
{
    // Two triangles on the edge (0,0,0)-(10,0,0); the second one's far corner decides the fold.
    struct Case {
        const char* name;
        int32_t far[3];
        // In radians, positive when the triangles fold away from the side their normals point to.
        double bend;
    };
    const Case cases[] = {
        {"flat", {5, -10, 0}, 0.0},
        {"folded down (convex)", {5, 0, -10}, M_PI / 2},
        {"folded up (concave)", {5, 0, 10}, -M_PI / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, top[3] = {5, 10, 0};
        MStlTriangle* t = m.AddTriangle(a, b, top);
        // The shared edge runs b to a here and a to b in the first triangle, so both are wound the
        // same way and their normals agree when flat.
        MStlTriangle* u = m.AddTriangle(b, a, c.far);
        ASSERT_TRUE(t && u);
        EXPECT_NEAR(SignedBend(t, u), c.bend, 1e-6);
        // The order of the two triangles must not change the sign.
        EXPECT_NEAR(SignedBend(u, t), c.bend, 1e-6);
    }
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {5, 10, 0};
    const int32_t d[3] = {50, 0, 0}, e[3] = {60, 0, 0}, f[3] = {55, 10, 0};
    // The two triangles have no corner in common, so the special value comes back in place of an
    // angle.
    EXPECT_EQ(SignedBend(m.AddTriangle(a, b, c), m.AddTriangle(d, e, f)), STL_NO_SHARED_EDGE_BEND);
}

TEST(MStlTriangleHelpers, SignedDihedralAngleNeedsTheEdgeRunOppositeWays)
{
    // t runs a -> b; the second triangle's far corner decides the fold, its winding whether
    // the edge runs the other way.
    struct Case {
        const char* name;
        int32_t far[3];
        bool sameWay;
        double angle;
    };
    const Case cases[] = {
        {"flat", {5, -10, 0}, false, -0.0},
        {"ridge", {5, 0, -10}, false, M_PI / 2},
        {"valley", {5, 0, 10}, false, -M_PI / 2},
        {"the edge run the same way", {5, 0, -10}, true, STL_NO_SHARED_EDGE_BEND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MStlBase m;
        const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, top[3] = {5, 10, 0};
        MStlTriangle* t = m.AddTriangle(a, b, top);
        // Starting with a, b makes both triangles run the edge in the same direction, so their
        // windings contradict each other and no signed angle can be given.
        MStlTriangle* u = c.sameWay ? m.AddTriangle(a, b, c.far) : m.AddTriangle(b, a, c.far);
        ASSERT_TRUE(t && u);
        for (const auto& [first, second] : {std::pair{t, u}, std::pair{u, t}}) {
            const double angle = SignedDihedralAngle(first, second);
            EXPECT_NEAR(angle, c.angle, 1e-6);
            // EXPECT_NEAR takes 0.0 and -0.0 as equal, so the sign is compared on its own. The
            // flat case is expected to give -0.0 in both orders.
            EXPECT_EQ(std::signbit(angle), std::signbit(c.angle));
        }
    }
    MStlBase m;
    const int32_t a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {5, 10, 0};
    const int32_t d[3] = {50, 0, 0}, e[3] = {60, 0, 0}, f[3] = {55, 10, 0};
    // Without a shared edge the result is this fixed number, far outside the range of an angle, so
    // callers have to test for it before calculating with it.
    EXPECT_EQ(SignedDihedralAngle(m.AddTriangle(a, b, c), m.AddTriangle(d, e, f)), 1.0248189854026301e18);
}

TEST(MStlTriangleHelpers, PointNeighboursAreDistinctAndLeaveNoTrace)
{
    MStlBase m;
    // Four squares from (0, 0) to (20, 20), each cut along the diagonal from its lower left to its
    // upper right corner.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int32_t a[3] = {i * 10, j * 10, 0}, b[3] = {(i + 1) * 10, j * 10, 0};
            const int32_t c[3] = {(i + 1) * 10, (j + 1) * 10, 0}, e[3] = {i * 10, (j + 1) * 10, 0};
            m.AddTriangle(a, b, c);
            m.AddTriangle(a, c, e);
        }
    MStlPoint* centre = m.FindPoint(10, 10, 0);
    ASSERT_NE(centre, nullptr);
    // The states are noted before the first call, so that a mark left on a point by the collecting
    // is found at the end.
    std::vector<uint8_t> states;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next())
        states.push_back(p->state);

    std::vector<MStlPoint*> around;
    CollectPointNeighbours(centre, around);
    // Six triangles meet at the centre of this grid; their corners are the six others.
    EXPECT_EQ(around.size(), 6u);
    // Sorting by address brings equal pointers together, which std::unique needs. It works on a
    // copy and leaves the collected order alone.
    std::vector<MStlPoint*> sorted = around;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(std::find(around.begin(), around.end(), centre), around.end());

    // A surface filter keeps only that surface's triangles.
    MStlSurface* other = m.GetSurfaceList().AddSurface();
    const int32_t far[3][3] = {{100, 100, 0}, {110, 100, 0}, {100, 110, 0}};
    MStlTriangle* lone = m.AddTriangle(far[0], far[1], far[2], other);
    ASSERT_NE(lone, nullptr);
    CollectPointNeighbours(lone->points[0], around, other);
    // The vector held six points before, so a size of 2 also shows that the call replaces the old
    // contents instead of appending.
    EXPECT_EQ(around.size(), 2u);
    CollectPointNeighbours(centre, around, other);
    EXPECT_TRUE(around.empty());

    // The lone triangle brought in new points after the states were noted. The limit on i keeps
    // the comparison to the points that existed then.
    size_t i = 0;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p && i < states.size(); p = p->Next(), ++i)
        EXPECT_EQ(p->state, states[i]);
}

TEST(MStlTriangleHelpers, PointNeighboursKeepFirstAppearanceInSmallAndLargeFans)
{
    // Fans of 8 and 100 triangles around an apex: the rim points in fan and corner order,
    // each once, whichever way the repeats are found.
    for (const int n : {8, 100}) {
        MStlBase m;
        const int32_t apex[3] = {0, 0, 0};
        std::vector<std::array<int32_t, 3>> rim;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * 3.141592653589793 * k / n;
            // Rounded to whole units because mesh coordinates are integers. At radius 1000 and 100
            // steps, neighbouring points are about 63 units apart, so they stay distinct.
            rim.push_back({int32_t(std::lround(1000 * std::cos(a))), int32_t(std::lround(1000 * std::sin(a))), 0});
        }
        // The remainder closes the fan: the last triangle runs from point n - 1 back to point 0. A
        // rim point therefore belongs to two triangles, and 2n appearances have to shrink to n.
        for (int k = 0; k < n; ++k)
            m.AddTriangle(apex, rim[k].data(), rim[(k + 1) % n].data());
        std::vector<MStlPoint*> around;
        CollectPointNeighbours(m.FindPoint(0, 0, 0), around);
        ASSERT_EQ(around.size(), size_t(n)) << n;
        // The first triangle brings points 0 and 1, the next adds 2, and so on, and the last adds
        // nothing new. Keeping the first appearance therefore gives the rim in order.
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(around[k], m.FindPoint(rim[k][0], rim[k][1], rim[k][2])) << n << " " << k;
    }
}
