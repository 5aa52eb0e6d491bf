/*
 * Checks the projection of 3D points onto UV surfaces, mostly by evaluating a known UV point and
 * asking the projection to lead back to it. Separate tests take single stages of the search: the
 * snap to poles, the global search over the grid, the line search, the clipping of a step and
 * Newton's iteration; later ones project whole polylines and map a mesh. A projection is bound to
 * one surface and detects its poles when it is built, while tolerances, iteration limits and start
 * points come with the parameters of each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "cad/core/CadObject.h"
#include "cad/surfaces/MCADUVSurfaceProjection.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/features/MStlSurface.h"

namespace {

using cadtest::kPi;

// Counts the evaluations (every one of the test surfaces goes through the second order).
class CountingSphere : public cadtest::SphereSurface {
public:
    CountingSphere() : _AnObject(MCADUVSurface::Class()) {}
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        ++m_count;
        SphereSurface::EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, uv);
    }
    // Mutable because evaluation is const. It also counts the samples taken while a projection is
    // built, so a test has to zero it after that.
    mutable int m_count = 0;
};

// A plane whose grid has a single u value.
class ThinGridPlane : public cadtest::PlaneSurface {
public:
    ThinGridPlane() : _AnObject(MCADUVSurface::Class()) {}
    void FillRegularGrid(MCADUVRegularGrid& grid, const MCADTriangulationParameters&) override
    {
        // With one u value the grid has no interval in u, although v has three values.
        grid.List(0).assign({5.0});
        grid.List(1).assign({0.0, 2.5, 5.0});
    }
};

MCADPoint3 ProjSurfacePoint(const MCADUVSurface& s, const MCADUV& uv)
{
    MCADPoint3 p;
    s.Evaluate(p, uv);
    return p;
}

// The difference of a and b in a periodic direction, taken to the nearest image.
double ProjPeriodicGap(double a, double b, bool periodic)
{
    // Whole periods are taken off by rounding. For a = 6.2 and b = 0.1 the difference 6.1 is 0.97
    // periods, rounded to 1, so the gap is |6.1 - 6.283| = 0.183. The period is taken as 2 pi in
    // both directions.
    const double d = a - b;
    return periodic ? std::fabs(d - 2 * kPi * std::round(d / (2 * kPi))) : std::fabs(d);
}

TEST(CadProjection, PointsOfEverySurfaceProjectBackToTheirUV)
{
    struct Case {
        const char* name;
        std::function<MCADUVSurface*()> make;
        MCADUV uv;
        bool periodicU;
        bool periodicV;
    };
    // No row lies on a pole, because u is not determined there and comparing it would mean
    // nothing; the cone row near the apex stops at v = 0.25. The seam rows sit at 0, where 0 and 2
    // pi are the same point, which is why u and v are compared by their periodic gap.
    const Case cases[] = {
        {"plane", [] { return new cadtest::PlaneSurface(); }, {2, 3}, false, false},
        {"plane corner", [] { return new cadtest::PlaneSurface(); }, {10, 0}, false, false},
        {"cylinder", [] { return new cadtest::CylinderSurface(); }, {1, 1}, true, false},
        {"cylinder seam", [] { return new cadtest::CylinderSurface(); }, {0, 1.5}, true, false},
        {"cylinder end", [] { return new cadtest::CylinderSurface(); }, {4, 3}, true, false},
        {"cone", [] { return new cadtest::ConeSurface(); }, {1, 1.5}, true, false},
        {"cone near apex", [] { return new cadtest::ConeSurface(); }, {2.5, 0.25}, true, false},
        {"sphere", [] { return new cadtest::SphereSurface(); }, {1, 0.5}, true, false},
        {"sphere south", [] { return new cadtest::SphereSurface(); }, {5, -1.2}, true, false},
        {"torus", [] { return new cadtest::TorusSurface(); }, {1, 2}, true, true},
        {"torus seams", [] { return new cadtest::TorusSurface(); }, {0, 0}, true, true},
        {"torus inner", [] { return new cadtest::TorusSurface(); }, {3.5, kPi}, true, true},
    };
    // The line searches take only gains above 1e-8: answers are as close as the maximum
    // distance asks, not closer.
    MCADUVSurfaceProjectionParameters params;
    params.SetMaxDistance(1e-6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AHandle<MCADUVSurface> s(c.make());
        MCADUVSurfaceProjection projection(s.Get());
        const MCADPoint3 x = ProjSurfacePoint(*s, c.uv);

        MCADUV free;
        EXPECT_TRUE(projection.ProjectFree(free, x, params));
        EXPECT_LT(ProjSurfacePoint(*s, free).Distance(x), 1e-6);
        // Wider than the 3D limit of 1e-6: where the surface is narrow, as near the cone's apex, a
        // small distance in space is a larger angle in u.
        EXPECT_LT(ProjPeriodicGap(free.x, c.uv.x, c.periodicU), 1e-5);
        EXPECT_LT(ProjPeriodicGap(free.y, c.uv.y, c.periodicV), 1e-5);

        // From a start a little away.
        MCADUV near(c.uv.x + 0.2, c.uv.y + (c.uv.y > 0.5 ? -0.2 : 0.2));
        EXPECT_TRUE(projection.ProjectNear(near, x, params));
        EXPECT_LT(ProjSurfacePoint(*s, near).Distance(x), 1e-6);
    }
}

TEST(CadProjection, PolesAreSnappedWithoutASearch)
{
    AHandle<CountingSphere> sphere(new CountingSphere());
    MCADUVSurfaceProjection projection(sphere.Get());
    sphere->m_count = 0;  // the pole detection's samples
    MCADUVSurfaceProjectionParameters params;
    params.SetMaxDistance(1e-6);
    params.SetKeepNearStart(false);
    struct Case {
        MCADPoint3 at;
        MCADUV uv;
    };
    // Any u fits a pole, so a free projection answers with pi, the middle of the period, and the
    // exact limit of v.
    const Case cases[] = {{{0, 0, 1}, {kPi, kPi / 2}}, {{0, 0, -1}, {kPi, -kPi / 2}}};
    for (const Case& c : cases) {
        MCADUV uv;
        EXPECT_TRUE(projection.ProjectFree(uv, c.at, params));
        EXPECT_EQ(uv, c.uv);
        // Near: only the pole coordinate is set.
        MCADUV near(0.4, 0.0);
        EXPECT_TRUE(projection.ProjectNear(near, c.at, params));
        EXPECT_EQ(near, MCADUV(0.4, c.uv.y));
    }
    // No evaluation at all: the target was compared with the pole points stored at construction,
    // and no search was started.
    EXPECT_EQ(sphere->m_count, 0);
}

TEST(CadProjection, GlobalSearchNeedsTwoValuesEachWay)
{
    AHandle<MCADUVSurface> plane(new ThinGridPlane());
    MCADUVSurfaceProjection projection(plane.Get());
    MCADUVSurfaceProjectionParameters params;
    MCADUV uv(-1, -1);
    // The target lies on the plane itself, so only the thin grid can make this fail. On failure uv
    // keeps the -1 values put in beforehand.
    EXPECT_FALSE(projection.ProjectGlobal(uv, {3, 3, 0}, params));
    EXPECT_EQ(uv, MCADUV(-1, -1));
}

TEST(CadProjection, LineSearchNeedsALengthAndARealGain)
{
    // The plane z = 0; target (1, 2, 0); from u = 0.5 the step (0.25, 0) reaches 0.25.
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    MCADUVSurfaceProjection projection(plane.Get());
    // Finds the double for which exact - 1e-8 gives 0.25 without a rounding remainder. The plain
    // sum may be off by a few steps, so it is walked down and then up; the first row below needs
    // this precise border.
    double exact = 0.25 + 1e-8;
    while (exact - 1e-8 > 0.25)
        exact = std::nextafter(exact, 0.0);
    while (exact - 1e-8 < 0.25)
        exact = std::nextafter(exact, 1.0);
    ASSERT_EQ(exact - 1e-8, 0.25);
    struct Case {
        MCADUV q;
        double distance;
        bool accepted;
    };
    // The distance is handed in as the best so far and is not measured again. The step reaches
    // 0.25, so a row is accepted only if its distance less 1e-8 is still greater: equal fails, one
    // double more passes. In the third row the gain would be ample (1.0 to about 0.5), so only the
    // tiny step length can refuse it. The fourth leads away from the target, to a distance of
    // 0.75.
    const Case cases[] = {{{0.25, 0}, exact, false},
                          {{0.25, 0}, std::nextafter(exact, 1.0), true},
                          {{9e-12, 0}, 1.0, false},
                          {{-0.25, 0}, 0.5, false}};
    for (const Case& c : cases) {
        MCADUV uv(0.5, 2);
        double d = c.distance;
        EXPECT_EQ(projection.DescendAlong(uv, d, c.q, {1, 2, 0}, false), c.accepted) << c.q.x << " " << c.distance;
        // A refused step has to leave uv at its start.
        EXPECT_EQ(uv, c.accepted ? MCADUV(0.75, 2) : MCADUV(0.5, 2));
    }
    // Reverse allowed: the wrong direction turns round.
    MCADUV uv(0.5, 2);
    double d = 0.5;
    EXPECT_TRUE(projection.DescendAlong(uv, d, {-0.25, 0}, {1, 2, 0}, true));
    EXPECT_EQ(uv, MCADUV(0.75, 2));
    // A step beyond the border is shortened to reach it.
    MCADUV step(4, 0), out;
    // From u = 8 a step of 4 would reach 12, so it is cut to the 2 that are left before the border
    // at 10. Both the new point and the shortened step are handed back.
    EXPECT_TRUE(projection.ClipStep(out, step, {8, 1}));
    EXPECT_EQ(out, MCADUV(10, 1));
    EXPECT_EQ(step, MCADUV(2, 0));
}

TEST(CadProjection, NewtonStepsFarBeyondTheDomainGiveWayToTheGradient)
{
    // Cylinder of radius 2, target 0.5 off the axis: Newton's step in u is -tan(u), about
    // -10^6 just before u = pi/2, more than 10000 x the period; the scaled gradient (-0.5 sin u,
    // 0) is taken instead and the second iteration starts from there.
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    MCADUVSurfaceProjection projection(cylinder.Get());
    MCADUVSurfaceProjectionParameters params;
    // Otherwise a search over the whole surface could take over once Newton fails and hide the
    // step being tested.
    params.SetAllowGlobalSearch(false);
    params.SetMaxDistance(1e-9);
    params.SetIterations(2);
    // Here tan(u) is about 10^6, against a bound of 10000 * 2 pi, about 62832, so the Newton step
    // is certain to be rejected.
    const double start = cadtest::kPi / 2 - 1e-6;
    MCADUV uv(start, 1.5);
    double distance = 0.0;
    // False is expected: the target is 0.5 off the axis of a cylinder of radius 2, so the nearest
    // surface point is still 1.5 away, far above 1e-9. uv nevertheless holds the point reached,
    // about 1.0708 in u.
    EXPECT_FALSE(projection.ProjectNewton(distance, uv, {0.5, 0, 1.5}, params));
    EXPECT_NEAR(uv.x, start - 0.5 * std::sin(start), 1e-12);
    EXPECT_EQ(uv.y, 1.5);
}

TEST(CadProjection, ResultsWithinTheMaximumDistance)
{
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    MCADUVSurfaceProjection projection(plane.Get());
    struct Case {
        double maxDistance;
        bool within;
    };
    // The foot of (1, 2, 3) is (1, 2) at distance 3. The limit is inclusive: 3.0 is within 3.0,
    // and the next smaller double is not enough.
    const Case cases[] = {{3.0, true}, {std::nextafter(3.0, 0.0), false}, {4.0, true}};
    for (const Case& c : cases) {
        MCADUVSurfaceProjectionParameters params;
        params.SetMaxDistance(c.maxDistance);
        MCADUVSurfaceProjectionResult r;
        // The return value is true even in the row that is not within the limit; that answer is
        // found only in m_isWithin.
        EXPECT_TRUE(projection.ComputeResult({1, 2}, r, {1, 2, 3}, params));
        EXPECT_EQ(r.m_distance, 3.0);
        EXPECT_EQ(r.m_isWithin, c.within);
    }
    // A point above the plane is found at its foot but is not within a small maximum.
    MCADUVSurfaceProjectionParameters params;
    params.SetMaxDistance(0.5);
    MCADUV uv;
    // The distance is 2 against a maximum of 0.5. False does not mean that uv is unset: it still
    // receives the foot (4, 1).
    EXPECT_FALSE(projection.ProjectFree(uv, {4, 1, 2}, params));
    EXPECT_NEAR(uv.x, 4, 1e-9);
    EXPECT_NEAR(uv.y, 1, 1e-9);
}

TEST(CadProjection, KeepNearStartPicksThePeriodicImage)
{
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    MCADUVSurfaceProjection projection(cylinder.Get());
    const MCADPoint3 x = ProjSurfacePoint(*cylinder, {0.1, 1});
    struct Case {
        bool keep;
        double u;
    };
    // The target's u is 0.1 and the start 6.2. Kept near the start, the answer is 0.1 + 2 pi =
    // 6.383, only 0.183 away; otherwise it is the image 0.1 in the base period.
    const Case cases[] = {{true, 0.1 + 2 * kPi}, {false, 0.1}};
    for (const Case& c : cases) {
        MCADUVSurfaceProjectionParameters params;
        params.SetMaxDistance(1e-7);
        params.SetKeepNearStart(c.keep);
        MCADUV uv(6.2, 1);
        EXPECT_TRUE(projection.ProjectNear(uv, x, params));
        EXPECT_NEAR(uv.x, c.u, 1e-6) << c.keep;
    }
}

TEST(CadProjection, PolylinesKeepTheirOrderAndLeaveNoJumps)
{
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    MCADUVSurfaceProjection projection(cylinder.Get());
    // Across the seam: u from 6.0 to 6.5 (past 2 pi).
    MCADPoint3dDoubleList points;
    std::vector<double> us;
    // Six points at u = 6.0, 6.1, ..., 6.5; the seam at 2 pi = 6.283 falls between the third and
    // the fourth.
    for (int i = 0; i <= 5; ++i) {
        us.push_back(6.0 + 0.1 * i);
        points.push_back(ProjSurfacePoint(*cylinder, {us.back(), 1.0}));
    }
    struct Case {
        bool hasStart;
        bool atFirst;
        MCADUV start;
    };
    // Without a start, with a start for the first point, and with one for the last. In the last
    // case the start is near the end of the list, yet the results still have to come in the order
    // of the points.
    const Case cases[] = {{false, true, {0, 0}}, {true, true, {6.0, 1.0}}, {true, false, {6.5, 1.0}}};
    for (const Case& c : cases) {
        MCADUVSurfaceProjectionParameters params;
        params.SetMaxDistance(1e-7);
        if (c.hasStart)
            params.SetStartPoint(c.start.x, c.start.y);
        params.SetStartAtFirst(c.atFirst);
        MCADPoint2dDoubleList uv;
        MCADUVSurfaceProjectionResultList results;
        EXPECT_TRUE(projection.ProjectPolylineWithResults(uv, results, points, params));
        ASSERT_EQ(uv.size(), points.size());
        ASSERT_EQ(results.size(), points.size());
        auto it = uv.begin();
        for (size_t i = 0; i < us.size(); ++i, ++it) {
            EXPECT_TRUE(results[i].m_isWithin) << i;
            EXPECT_LT(ProjPeriodicGap(it->x, us[i], true), 1e-6) << i;
            // The gap check above forgives whole periods and this one does not: after 6.2, an
            // answer of 0.017 in place of 6.3 would pass there and be caught here.
            if (i > 0)
                EXPECT_FALSE(cylinder->IsPeriodJump(*std::prev(it), *it, 0.51)) << i;
        }
    }
}

TEST(CadProjection, PolylinePointsOnAPoleTakeTheirNeighbourCoordinate)
{
    AHandle<MCADUVSurface> cone(new cadtest::ConeSurface());
    MCADUVSurfaceProjection projection(cone.Get());
    // The second point is the apex at v = 0, where all values of u give the same place.
    MCADPoint3dDoubleList points{ProjSurfacePoint(*cone, {1.0, 1.0}), ProjSurfacePoint(*cone, {1.0, 0.0})};
    MCADUVSurfaceProjectionParameters params;
    params.SetMaxDistance(1e-7);
    MCADPoint2dDoubleList uv;
    EXPECT_TRUE(projection.ProjectPolyline(uv, points, params));
    ASSERT_EQ(uv.size(), 2u);
    EXPECT_NEAR(uv.front().x, 1.0, 1e-9);
    // Compared exactly with the first answer and not with 1.0: the apex takes over its neighbour's
    // u unchanged, so the line does not swing sideways as it reaches the pole, and v is set to the
    // limit itself.
    EXPECT_EQ(uv.back(), MCADUV(uv.front().x, 0.0));
}

TEST(CadProjection, NoSurfaceFailsEverything)
{
    MCADUVSurfaceProjection projection(nullptr);
    MCADUVSurfaceProjectionParameters params;
    MCADUV uv;
    EXPECT_FALSE(projection.ProjectFree(uv, {0, 0, 0}, params));
    EXPECT_FALSE(projection.ProjectNear(uv, {0, 0, 0}, params));
    EXPECT_FALSE(projection.ProjectGlobal(uv, {0, 0, 0}, params));
    // Without a surface the distance is the largest double, so it loses any comparison for the
    // nearest point.
    EXPECT_EQ(projection.DistanceAt(uv, {0, 0, 0}), std::numeric_limits<double>::max());
    MCADPoint2dDoubleList list;
    EXPECT_FALSE(projection.ProjectPolyline(list, MCADPoint3dDoubleList{{0, 0, 0}}, params));
    EXPECT_TRUE(list.empty());
}

TEST(CadProjection, SweepTableHoldsSixteenUnitDirections)
{
    const MCADUV* table = MCADUVSurfaceProjection::SweepTable();
    // Two calls give the same address: the table is shared and not built anew for each caller.
    EXPECT_EQ(table, MCADUVSurfaceProjection::SweepTable());
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(std::hypot(table[i].x, table[i].y), 1.0, 1e-15);
        // atan2 answers from -pi to pi, so entries 0 to 8 compare directly and the later ones less
        // 2 pi, for example entry 12 as 3 pi / 2 - 2 pi = -pi / 2. Entry 8 points along -x and
        // must not have a negative y, not even a tiny one, or its angle would come out as -pi.
        EXPECT_NEAR(std::atan2(table[i].y, table[i].x), i < 9 ? i * kPi / 8 : i * kPi / 8 - 2 * kPi, 1e-14);
    }
}

} // namespace

namespace {

// The plane lifted to z = 100 and stretched twice: every UV point maps to another place.
class LiftedPlane : public cadtest::PlaneSurface {
public:
    LiftedPlane() : _AnObject(MCADUVSurface::Class()) {}
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        cadtest::PlaneSurface::EvaluateSecondDerivatives(s, su, sv, suu, svv, suv, uv);
        // Only the position is replaced; the derivatives stay those of the unstretched plane.
        s = {uv.x * 2, uv.y * 2, 100};
    }
};

} // namespace

TEST(CadProjection, MeshPartsMapOntoTheSurface)
{
    // A square of two triangles as the part, one more triangle of another surface on its
    // corner (10, 0).
    struct Case {
        int option;
        bool otherMoves;   // the other surface's triangle follows the shared corner
        size_t strip;      // triangles joining the old border to the new
    };
    // Option 0 moves the shared corner itself, so the neighbour's triangle is pulled along. With 1
    // and 2 the neighbour keeps its corner at z = 0. Option 2 also closes the gap: the square has
    // 4 border edges, and two triangles for each make 8.
    const Case cases[] = {{0, true, 0}, {1, false, 0}, {2, false, 8}};
    for (const Case& c : cases) {
        MStlBase mesh;
        MStlSurface* part = mesh.GetSurfaceList().AddSurface();
        MStlSurface* other = mesh.GetSurfaceList().AddSurface();
        MStlPoint* p[4] = {mesh.AddPoint(0, 0, 0), mesh.AddPoint(10, 0, 0), mesh.AddPoint(10, 10, 0),
                           mesh.AddPoint(0, 10, 0)};
        mesh.AddTriangle(p[0], p[1], p[2], part);
        mesh.AddTriangle(p[0], p[2], p[3], part);
        // Its first point is the shared corner p[1], the one whose height is checked after the
        // mapping.
        MStlTriangle* beside = mesh.AddTriangle(p[1], mesh.AddPoint(20, 0, 0), mesh.AddPoint(20, 10, 0), other);
        AHandle<MCADUVSurface> lifted(new LiftedPlane());
        MCADUVSurfaceProjection projection(lifted.Get());
        EXPECT_TRUE(projection.MapMesh(part, 0, c.option)) << c.option;
        for (MStlTriangle* t = part->GetTriangles().GetHead(); t;) {
            for (MStlPoint* q : t->points) {
                EXPECT_EQ(q->z, 100) << c.option;
                // The x values of the square, 0 and 10, become 0 and 20 on the stretched surface.
                EXPECT_TRUE(q->x == 0 || q->x == 20) << c.option;
            }
            // The triangles live inside the nodes of the list, so the node is found from the
            // triangle and its next link followed; a null link ends the walk.
            auto* next = MStlTriangleNode::FromValue(t)->next;
            t = next ? &static_cast<MStlTriangleNode*>(next)->value : nullptr;
        }
        EXPECT_EQ(part->GetTriangles().GetCount(), 2u);
        EXPECT_EQ(beside->points[0]->z, c.otherMoves ? 100 : 0) << c.option;
        size_t strip = 0;
        // Joining triangles are counted only in surfaces other than the two made above, so they
        // have to be in a surface that the mapping added.
        for (size_t i = 0; i < mesh.GetSurfaceList().GetCount(); ++i) {
            MStlSurface* s = mesh.GetSurfaceList().GetSurface(i);
            if (s != part && s != other)
                strip += s->GetTriangles().GetCount();
        }
        EXPECT_EQ(strip, c.strip) << c.option;
    }
    EXPECT_FALSE(MCADUVSurfaceProjection(nullptr).MapMesh(nullptr, 0, 0));
}
