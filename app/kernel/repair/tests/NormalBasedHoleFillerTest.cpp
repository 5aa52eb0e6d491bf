/*
 * Checks the filler that gives heights to the free points of a 2D field from the fixed rim around
 * them. Small grids are built with a known height function, so a fill can be compared with the
 * surface it should continue. Some tests run the whole Fill; others set the field in the filler's
 * parameter, call PrepareNormalBasedFill, work on the target's single steps through the shared
 * values, and finish with StoreNormalBasedHeights. FreeMask must be taken before a fill, because
 * it is the record of which points were open at the start.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>
#include "kernel/field2d/MBubble.h"
#include "kernel/field2d/tests/FieldFixtures.h"
#include "kernel/repair/holes/MNormalBasedHoleFiller.h"

namespace {

using Height = std::function<double(double x, double y)>;
using Classify = std::function<int(int i, int j)>;

M2dField Grid(int n, double h, const Classify& cls, const Height& z)
{
    // The start at -0.5 * n * h puts the grid's middle at (0, 0), so the x and y handed to the
    // height function are the same ones Disc works out from i and j.
    return fieldfixtures::Grid(n, h, -0.5 * n * h, cls, z);
}

// Free inside the disc of radius r around the centre.
Classify Disc(int n, double h, double r)
{
    return [=](int i, int j) {
        const double x = (i - 0.5 * n) * h, y = (j - 0.5 * n) * h;
        // A point exactly at distance r counts as rim. With h = 1000 and r = 3500, the point 3 and
        // 1 steps from the centre is free (10e6 < 12.25e6), the one 3 and 2 steps away is rim
        // (13e6).
        return x * x + y * y < r * r ? FIELD_POINT_FREE : FIELD_POINT_RIM;
    };
}

// The largest |payload - z| over the free points of the original classification.
double MaxError(const M2dField& f, const std::vector<bool>& free, const Height& z)
{
    double worst = 0;
    for (uint32_t i = 0; i < f.GetPointCount(); ++i)
        if (free[i])
            worst = std::max(worst, std::fabs(f.Point(i).payload - z(f.Point(i).GetX(), f.Point(i).GetY())));
    // Stays 0 when no point was free, so a bound on the error says something only where the mask
    // has free points.
    return worst;
}

// One entry per point, in the field's index order, which MaxError and the tests rely on when they
// index the mask with a point's number.
std::vector<bool> FreeMask(const M2dField& f)
{
    std::vector<bool> m;
    for (uint32_t i = 0; i < f.GetPointCount(); ++i)
        m.push_back(f.Point(i).IsFree());
    return m;
}

} // namespace

TEST(NormalBasedHoleFiller, NoFreePointsChangesNothing)
{
    const int n = 4;
    M2dField f = Grid(n, 1000, [](int, int) { return FIELD_POINT_RIM; }, [](double x, double y) { return x + 2 * y; });
    std::vector<int32_t> before;
    for (const M2dFieldPoint& p : f.Points())
        before.push_back(p.payload);
    MNormalBasedHoleFiller filler;
    // Nothing to fill counts as success, not as failure.
    EXPECT_TRUE(filler.Fill(f));
    for (uint32_t i = 0; i < f.GetPointCount(); ++i) {
        EXPECT_EQ(f.Point(i).payload, before[i]);
        EXPECT_EQ(f.Point(i).GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
        EXPECT_EQ(f.Point(i).GetClass(), FIELD_POINT_RIM);
    }
}

TEST(NormalBasedHoleFiller, PlanarRimGivesAPlanarPatch)
{
    struct Case {
        const char* name;
        Height z;
        double scale;
    };
    const Case cases[] = {
        {"level", [](double, double) { return 5000.0; }, 1000.0},
        // A tilted plane needs finer normal scales than the default to land within a unit.
        {"tilted", [](double x, double y) { return 0.1 * x - 0.2 * y + 5000.0; }, 100000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = 12;
        M2dField f = Grid(n, 1000, Disc(n, 1000, 3500), c.z);
        const std::vector<bool> free = FreeMask(f);
        MNormalBasedHoleFiller filler;
        filler.GetParameter().scaleX = filler.GetParameter().scaleY = c.scale;
        ASSERT_TRUE(filler.Fill(f));
        EXPECT_LE(MaxError(f, free, c.z), 1.0);
        // A fill changes heights only: the filled points must still be classed as free afterwards.
        for (uint32_t i = 0; i < f.GetPointCount(); ++i)
            EXPECT_EQ(f.Point(i).IsFree(), free[i]);
    }
}

TEST(NormalBasedHoleFiller, SphereHoleFillsAsADome)
{
    // The bottom cap of a sphere (facing -z); the hole in its middle is filled. The
    // membrane fill of the same hole is flat; the normal-based fill follows the sphere.
    const double R = 60000;
    // Height 0 at the centre, rising outwards: 60000 - sqrt(60000² - 7000²) is about 410 at the
    // hole's edge. The grid's corners are about 17000 from the centre, so the root stays real.
    const Height sphere = [R](double x, double y) { return R - std::sqrt(R * R - x * x - y * y); };
    const int n = 16;
    M2dField f = Grid(n, 1500, Disc(n, 1500, 7000), sphere);
    const std::vector<bool> free = FreeMask(f);
    // Copied before either fill runs, so both start from the same open hole.
    M2dField flat = f;
    MBubble(flat).Interpolate(0.01);
    MNormalBasedHoleFiller filler;
    ASSERT_TRUE(filler.Fill(f));
    const double dome = MaxError(f, free, sphere), membrane = MaxError(flat, free, sphere);
    EXPECT_LT(dome, 0.25 * membrane) << dome << " vs " << membrane;
    // The centre sinks below the rim, as the sphere does.
    const uint32_t centre = uint32_t((n / 2) * (n + 1) + n / 2);
    // The rim lies at about 410 or higher, so a flat patch could not pass here.
    EXPECT_LT(f.Point(centre).payload, sphere(7000, 0));
}

TEST(NormalBasedHoleFiller, GradientMatchesCentralDifferences)
{
    const int n = 6;
    const Height bowl = [](double x, double y) { return 0.00002 * (x * x + y * y); };
    M2dField f = Grid(n, 1000, Disc(n, 1000, 1600), bowl);
    MNormalBasedHoleFiller filler;
    auto& p = filler.GetParameter();
    p.field = &f;
    // Called by hand, the preparation needs the field already set in the parameter.
    ASSERT_TRUE(filler.PrepareNormalBasedFill());
    ASSERT_GT(p.count, 2);
    filler.InitialGuess();
    // Away from the optimum.
    for (size_t i = 0; i < p.values.size(); ++i)
        p.values[i] += 37.0 * double(i % 3) - 20.0;
    MTargetNormalBasedHoleFiller& target = filler.GetTarget();
    auto g = p.Clone();
    target.Gradient(*g, p);
    const auto& gv = dynamic_cast<MFieldValues&>(*g).values;
    const double eps = 1e-3;
    for (size_t i = 0; i < p.values.size(); ++i) {
        const double keep = p.values[i];
        p.values[i] = keep + eps;
        const double up = target.Value(p);
        p.values[i] = keep - eps;
        const double down = target.Value(p);
        // Put back before the next value is varied, so each difference measures one value alone.
        p.values[i] = keep;
        const double numeric = (up - down) / (2 * eps);
        // Gradient's result is a million times the slope of Value, hence the division. The fixed
        // part of the tolerance covers slopes near zero, where a relative one would shrink to
        // nothing.
        EXPECT_NEAR(gv[i] / 1000000.0, numeric, 1e-6 + 1e-4 * std::fabs(numeric)) << i;
    }
    filler.StoreNormalBasedHeights();
}

TEST(NormalBasedHoleFiller, FailedStepsAndOutlierSpread)
{
    MTargetNormalBasedHoleFiller target;
    // The expected limits match the square root cut to a whole number: 10 gives 3, 16 gives 4, and
    // no points give 0.
    for (const auto& [count, steps] : std::vector<std::pair<int32_t, int>>{{0, 0}, {1, 1}, {10, 3}, {16, 4}}) {
        MTargetNormalBasedHoleFillerParameter p;
        p.count = count;
        EXPECT_EQ(target.MaxFailedLineSearches(p), steps) << count;
    }

    const int n = 6;
    M2dField f = Grid(n, 1000, Disc(n, 1000, 2100), [](double, double) { return 0.0; });
    MNormalBasedHoleFiller filler;
    auto& p = filler.GetParameter();
    p.field = &f;
    ASSERT_TRUE(filler.PrepareNormalBasedFill());
    ASSERT_GT(p.count, 5);
    std::fill(p.values.begin(), p.values.end(), 42.0);
    // Equal values have no spread, so none can be an outlier: the call must report no change and
    // leave them exactly as they were.
    EXPECT_FALSE(target.SmoothOutliers(p));
    EXPECT_EQ(p.values, std::vector<double>(p.values.size(), 42.0));
    // One wild value among many equal ones is pulled to its ring.
    p.values.assign(p.values.size(), 0.0);
    p.values[0] = 1e6;
    EXPECT_TRUE(target.SmoothOutliers(p));
    EXPECT_LT(std::fabs(p.values[0]), 1e6);
    filler.StoreNormalBasedHeights();
}

TEST(NormalBasedHoleFiller, PropagationReachesInnerRingsLater)
{
    // A wide hole: its centre's ring is all free in the first pass.
    const int n = 14;
    const Height level = [](double, double) { return 3000.0; };
    M2dField f = Grid(n, 1000, Disc(n, 1000, 5200), level);
    MNormalBasedHoleFiller filler;
    auto& p = filler.GetParameter();
    p.field = &f;
    ASSERT_TRUE(filler.PrepareNormalBasedFill());
    MTargetNormalBasedHoleFiller& target = filler.GetTarget();
    // Free points reach five steps from the centre, so planes from the rim have to be carried
    // inwards over several passes.
    EXPECT_GT(target.Propagate(p), 2);
    for (const double v : p.values) {
        // A value still at UNSET would be a point that no pass reached.
        EXPECT_NE(v, MTargetNormalBasedHoleFillerParameter::UNSET);
        EXPECT_NEAR(v, 3000.0, 1e-6);
    }
    filler.StoreNormalBasedHeights();
}

TEST(NormalBasedHoleFiller, UnreachedPointsStartFromKnownHeights)
{
    // An island of free points without any fixed neighbour pair: a free triangle fan whose
    // only fixed points are isolated corners. No plane reaches it; it starts at the rim's
    // mean, a finite value.
    M2dField f;
    const uint32_t a = f.AddPoint(0, 0, FIELD_POINT_FREE, 0);
    const uint32_t b = f.AddPoint(1000, 0, FIELD_POINT_FREE, 0);
    const uint32_t c = f.AddPoint(0, 1000, FIELD_POINT_FREE, 0);
    const uint32_t r = f.AddPoint(5000, 5000, FIELD_POINT_RIM, 800);
    const uint32_t s = f.AddPoint(6000, 5000, FIELD_POINT_RIM, 1200);
    const uint32_t t = f.AddPoint(5000, 6000, FIELD_POINT_RIM, 1000);
    // The two triangles share no corner, so a, b and c have no fixed neighbour.
    f.AddTriangle(a, c, b);
    f.AddTriangle(r, t, s);
    MNormalBasedHoleFiller filler;
    ASSERT_TRUE(filler.Fill(f));
    for (const uint32_t i : {a, b, c}) {
        EXPECT_EQ(f.Point(i).GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
        // The mean of 800, 1200 and 1000. The free points began at 0, so a height left untouched
        // would fail.
        EXPECT_NEAR(f.Point(i).payload, 1000, 1);
    }
    EXPECT_EQ(f.Point(s).payload, 1200);
}

TEST(NormalBasedHoleFiller, KinkSmoothingStopsAfterAHundredPasses)
{
    // A large free region started far from smooth: plain smoothing needs many more than
    // a hundred passes to settle.
    const int n = 40;
    M2dField f = Grid(
        n, 1.0, [](int i, int j) { return (i == 0 || j == 0 || i == n || j == n) ? FIELD_POINT_RIM : FIELD_POINT_FREE; },
        [](double, double) { return 0.0; });
    MNormalBasedHoleFiller filler;
    auto& p = filler.GetParameter();
    p.field = &f;
    ASSERT_TRUE(filler.PrepareNormalBasedFill());
    for (size_t i = 0; i < p.values.size(); ++i)
        p.values[i] = (i % 2 ? 1e12 : -1e12) + double(i) * 1e9;
    EXPECT_EQ(filler.GetTarget().SmoothKinks(p), 100);
    filler.StoreNormalBasedHeights();
}

TEST(NormalBasedHoleFiller, WalkLimitFailsThePreparationAndRestoresTheField)
{
    const int n = 6;
    // The heights vary with x, so a point given back another's height, or a constant, would show.
    M2dField f = Grid(n, 1000, Disc(n, 1000, 1600), [](double x, double) { return x; });
    std::vector<int32_t> before;
    for (const M2dFieldPoint& q : f.Points())
        before.push_back(q.payload);
    // Set before Fill, so that the walks made in its preparation run into the limit.
    f.SetWalkLimit(2);
    MNormalBasedHoleFiller filler;
    EXPECT_FALSE(filler.Fill(f));
    for (uint32_t i = 0; i < f.GetPointCount(); ++i) {
        EXPECT_EQ(f.Point(i).payload, before[i]);
        // The payload's state must come back along with its value, also when the fill fails.
        EXPECT_EQ(f.Point(i).GetPayloadState(), FIELD_PAYLOAD_HEIGHT);
    }
}
