/*
 * Checks how poles, the sides of the UV rectangle that shrink to one point, are detected, stored
 * and looked up, and how a regular grid is clipped to a rectangle. Sides are numbered 0 and 1 for
 * the lower and upper u limit, 2 and 3 for the lower and upper v limit; lookups answer 8 when no
 * side fits. The detection tests read the flags of freshly built poles, while the lookup tests set
 * poles by hand on a plane, which has none of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "cad/core/CadObject.h"
#include "cad/surfaces/MCADUVSurfacePoles.h"
#include "cad/tests/CadTestSurfaces.h"

namespace {

// The coordinate that the stored point of a side holds while that side is no pole.
constexpr double kPolesFar = std::numeric_limits<double>::max();

// Over [0, 1] x [0, 1]: y jumps from 0 to step at v = 0.5, so the u sides' images span
// exactly step; the v sides' images span just under 1 in x.
class StepSurface : public cadtest::AnalyticSurface {
public:
    // _AnObject is a virtual base, so this most derived class has to initialise it itself; it
    // passes the class object of MCADUVSurface, having none of its own.
    explicit StepSurface(double step) : _AnObject(MCADUVSurface::Class()), m_step(step)
    {
        m_limits.SetRanges(0, 1, 0, 1);
    }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        // The upper value applies from v = 0.5 on. The derivatives below do not show the jump, so
        // only sampled positions can reveal it.
        s = {uv.x, uv.y >= 0.5 ? m_step : 0.0, 0};
        su = {1, 0, 0};
        sv = suu = svv = suv = {0, 0, 0};
    }

private:
    double m_step;
};

// A surface that names its poles itself.
class SelfPolingPlane : public cadtest::PlaneSurface {
public:
    SelfPolingPlane() : _AnObject(MCADUVSurface::Class()) {}
    // Returning true makes these poles final, so no sides are sampled. The point (7, 7, 7) lies
    // off the plane z = 0, which shows that a pole point read later came from here and not from an
    // evaluation.
    bool FillPoles(MCADUVSurfacePoles& poles) override
    {
        poles.SetPole(1, {7, 7, 7});
        return true;
    }
};

std::vector<bool> PolesFlagsOf(const MCADUVSurfacePoles& poles)
{
    return {poles.IsPole(0), poles.IsPole(1), poles.IsPole(2), poles.IsPole(3)};
}

TEST(CadPoles, DetectedBySamplingEachSide)
{
    struct Case {
        const char* name;
        std::function<MCADUVSurface*()> make;
        double scale;
        std::vector<bool> poles;
    };
    // A side is a pole if its image spans at most 1.732 divided by the scale, the limit included.
    // A step of 1.732 still passes and the next larger double does not. At scale 2 the limit is
    // 0.866: the u sides spanning just that stay poles, while the v sides, spanning nearly 1, no
    // longer are. A scale of zero or below gives no poles, even on a sphere.
    const Case cases[] = {
        {"plane", [] { return new cadtest::PlaneSurface(); }, 1.0, {false, false, false, false}},
        {"cylinder", [] { return new cadtest::CylinderSurface(); }, 1.0, {false, false, false, false}},
        {"cone", [] { return new cadtest::ConeSurface(); }, 1.0, {false, false, true, false}},
        {"sphere", [] { return new cadtest::SphereSurface(); }, 1.0, {false, false, true, true}},
        {"torus", [] { return new cadtest::TorusSurface(); }, 1.0, {false, false, false, false}},
        {"exactly the limit", [] { return new StepSurface(1.732); }, 1.0, {true, true, true, true}},
        {"just above", [] { return new StepSurface(std::nextafter(1.732, 2.0)); }, 1.0, {false, false, true, true}},
        {"limit over the scale", [] { return new StepSurface(0.866); }, 2.0, {true, true, false, false}},
        {"no scale", [] { return new cadtest::SphereSurface(); }, 0.0, {false, false, false, false}},
        {"negative scale", [] { return new cadtest::SphereSurface(); }, -1.0, {false, false, false, false}},
        {"named by the surface", [] { return new SelfPolingPlane(); }, 1.0, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AHandle<MCADUVSurface> s(c.make());
        // The scale has to be set before the poles are built, because the detection limit depends
        // on it.
        s->SetScale(c.scale, false);
        MCADUVSurfacePoles poles(s.Get());
        EXPECT_EQ(PolesFlagsOf(poles), c.poles);
        // Rows without a positive scale and surfaces that name their own poles are left out.
        // FillPoles serves as the question here but also writes: for SelfPolingPlane it sets side
        // 1 again, which does no harm since the flags were compared before.
        for (int side = 0; side < 4; ++side)
            if (!c.poles[size_t(side)] && c.scale > 0 && !s->FillPoles(poles))
                EXPECT_EQ(poles.GetPolePoint(side), (MMPoint3d<double>{kPolesFar, kPolesFar, kPolesFar}));
    }
}

TEST(CadPoles, SpherePolesAndTheirPoints)
{
    AHandle<MCADUVSurface> sphere(new cadtest::SphereSurface(1.0));
    MCADUVSurfacePoles poles(sphere.Get());
    EXPECT_EQ(poles.GetPoleCount(), 2);
    // Direction 0 is u and 1 is v; a sphere closes at both ends of v and nowhere in u.
    EXPECT_TRUE(poles.HasPoleInDirection(1));
    EXPECT_FALSE(poles.HasPoleInDirection(0));
    EXPECT_TRUE(poles.HasPoleAtLower(1));
    EXPECT_TRUE(poles.HasPoleAtUpper(1));
    EXPECT_FALSE(poles.HasPoleAtLower(0));
    MCADPoint3dDoubleList points;
    EXPECT_EQ(poles.GetPolePoints(points), 2);
    EXPECT_LT(points.front().Distance({0, 0, -1}), 1e-15);
    EXPECT_LT(points.back().Distance({0, 0, 1}), 1e-15);

    // The poles were built at scale 1 and are not rebuilt. Their points stay in the surface's own
    // units, and the scale is applied when they are asked for in the model: (0, 0, 1) becomes (0,
    // 0, 2).
    sphere->SetScale(2.0, false);
    EXPECT_EQ(poles.GetPolePointsInModel(points), 2);
    EXPECT_LT(points.back().Distance({0, 0, 2}), 1e-15);
    MCADUVSurfacePoles none(nullptr);
    // Three entries are put in first to show that, without a surface, the caller's list is left as
    // it was.
    points.assign(3, MMPoint3d<double>{});
    EXPECT_EQ(none.GetPolePointsInModel(points), 0);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(none.GetPoleCount(), 0);
}

TEST(CadPoles, SideLookupAndMovesAlongThePole)
{
    // The plane [0, 10] x [0, 5], poles set by hand.
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    struct Case {
        std::vector<int> sides;
        MCADUV at;
        int found;
    };
    // The tolerance is 0.1 throughout. The last point (5, 2.5) is at least 2.5 from each side, so
    // it finds nothing although all four are poles.
    const Case cases[] = {
        {{2}, {0, 0}, 2},      // corner 4 touches sides 0 and 2
        {{0, 2}, {0, 0}, 0},   // side order decides
        {{3}, {0, 0}, 8},      // the corner does not touch side 3
        {{1}, {10, 2}, 1},     // on the side itself
        {{1}, {9.5, 2}, 8},    // off it
        {{1}, {10.25, 2}, 8},  // outside the tolerance
        {{0, 1, 2, 3}, {5, 2.5}, 8},
    };
    for (const Case& c : cases) {
        MCADUVSurfacePoles poles(plane.Get());
        for (int side : c.sides)
            poles.SetPole(side, {0, 0, 0});
        EXPECT_EQ(poles.FindPoleSide(c.at, 0.1), c.found) << c.at.x << " " << c.at.y;
        EXPECT_EQ(poles.IsOnPole(c.at, 0.1), c.found != 8);
    }

    AHandle<MCADUVSurface> named(new SelfPolingPlane());
    EXPECT_EQ(MCADUVSurfacePoles(named.Get()).GetPolePoint(1), (MMPoint3d<double>{7, 7, 7}));

    MCADUVSurfacePoles poles(plane.Get());
    poles.SetPole(0, {0, 0, 0});
    MCADUV uv(0, 0.3);
    // On side 0 u is fixed and v is free, so only 0.9 is taken from the target and its 0.7 is
    // ignored.
    EXPECT_TRUE(poles.MoveAlongPole(uv, {0.7, 0.9}));
    EXPECT_EQ(uv, MCADUV(0, 0.9));
    // Without this side 0 would remain a pole beside side 3, and the next moves would not test
    // side 3 alone.
    poles.Clear();
    poles.SetPole(3, {0, 0, 0});
    uv = MCADUV(4, 5);
    EXPECT_TRUE(poles.MoveAlongPole(uv, {0.7, 0.9}));
    EXPECT_EQ(uv, MCADUV(0.7, 5));
    uv = MCADUV(4, 4.9);
    // v = 4.9 is not on the side v = 5, so the move is refused and uv keeps its value.
    EXPECT_FALSE(poles.MoveAlongPole(uv, {0.7, 0.9}));
    EXPECT_EQ(uv, MCADUV(4, 4.9));
}

TEST(CadPoles, NearestPoleIsStrictlyWithinTheTolerance)
{
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    MCADUVSurfacePoles poles(plane.Get());
    poles.SetPole(2, {0, 0, 0});
    poles.SetPole(3, {3, 4, 0});
    struct Case {
        MMPoint3d<double> at;
        double tolerance;
        int found;
    };
    // (0, 0, 5) is exactly 5 from the pole at the origin, so tolerance 5 finds nothing and the
    // next larger double finds side 2. In the first row the other pole is also exactly 5 away and
    // does not count; side 3 wins at distance 0.
    const Case cases[] = {{{3, 4, 0}, 5.0, 3}, {{3, 4, 0}, 1e-9, 3}, {{0, 0, 5}, 5.0, 8},
                          {{0, 0, 5}, std::nextafter(5.0, 6.0), 2}, {{1, 1, 0}, 2.0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(poles.FindPoleNear(c.at, c.tolerance), c.found);
    // Only sides 0 to 3 exist; another number is ignored and the count stays at 2.
    poles.SetPole(7, {0, 0, 0});
    EXPECT_EQ(poles.GetPoleCount(), 2);
}

TEST(CadPoles, RegularGridNodesClipAndLimits)
{
    MCADUVRegularGrid grid;
    EXPECT_FALSE(grid.IsUsable());
    grid.List(0).assign({1, 2, 3});
    grid.List(1).assign({0.5, 1.5, 2.5, 3.5});
    EXPECT_EQ(grid.GetNodeCount(), 12u);
    EXPECT_TRUE(grid.IsUsable());

    MCADUVRectangle rectangle;
    rectangle.Limits(0).SetRange(1.5, 3, false);
    rectangle.Limits(1).SetRange(0, 2, false);
    // Values on a limit survive: 3 equals the upper u limit and stays, while 1 is below 1.5 and
    // goes.
    grid.ClipToRectangle(rectangle, false);
    EXPECT_EQ(std::vector<double>(grid.List(0).begin(), grid.List(0).end()), (std::vector<double>{2, 3}));
    EXPECT_EQ(std::vector<double>(grid.List(1).begin(), grid.List(1).end()), (std::vector<double>{0.5, 1.5}));
    // The limit 3 is already in the u list and is not doubled, so only 1.5, 0 and 2 are new. The
    // returned 4 is therefore not the number of values added. Both lists stay sorted.
    EXPECT_EQ(grid.AddRectangleLimits(rectangle), 4);
    EXPECT_EQ(std::vector<double>(grid.List(0).begin(), grid.List(0).end()), (std::vector<double>{1.5, 2, 3}));
    EXPECT_EQ(std::vector<double>(grid.List(1).begin(), grid.List(1).end()), (std::vector<double>{0, 0.5, 1.5, 2}));
    grid.Clear();
    EXPECT_EQ(grid.GetNodeCount(), 0u);
}

} // namespace
