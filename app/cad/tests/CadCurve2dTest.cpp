// UV curves: lines, polylines, the general refinement and solving on a UV circle, and the
// small helpers of the loop correctors.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/core/CadObject.h"
#include "cad/core/MCADException.h"
#include "cad/core/MCADParameters.h"
#include "cad/curves/MCAD2DCurve.h"
#include "cad/tests/CadTestSurfaces.h"

namespace {

constexpr double kUvTestPi = 3.141592653589793;

// A circle of radius r about the origin in UV, t the angle; eight initial steps. With nan
// set every point is NaN, so that no chord is ever accepted.
class UvCircle : public MCAD2DVCurve {
public:
    explicit UvCircle(double r = 1.0, bool nan = false) : _AnObject(MCAD2DVCurve::Class()), m_r(r), m_nan(nan)
    {
        // One full turn with period 2 pi, so that the start and end points coincide and the curve
        // counts as periodic.
        SetLimits(0.0, 2 * kUvTestPi, false, true, 2 * kUvTestPi);
    }
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override
    {
        params.clear();
        // Nine parameters for eight steps, both ends included. Over the full turn the step is pi /
        // 4, far too coarse for the tolerance used below, so the refinement has work to do.
        for (int i = 0; i <= 8; ++i)
            params.push_back(a + (b - a) * i / 8.0);
    }
    void EvaluateSecondOrder(MCADUV& p, MCADUV& d1, MCADUV& d2, double t) const override
    {
        EvaluateFirstOrder(p, d1, t);
        // On a circle about the origin the second derivative is the negated point, so p must have
        // been filled by the call before.
        d2 = {-p.x, -p.y};
    }
    void EvaluateFirstOrder(MCADUV& p, MCADUV& d1, double t) const override
    {
        EvaluatePoint(p, t);
        d1 = {-m_r * std::sin(t), m_r * std::cos(t)};
    }
    void EvaluatePoint(MCADUV& p, double t) const override
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        p = m_nan ? MCADUV{nan, nan} : MCADUV{m_r * std::cos(t), m_r * std::sin(t)};
    }

private:
    double m_r;
    bool m_nan;
};

// Appends to whatever the line already holds and returns the same line, not a copy.
MCAD2DVPolyLine& UvTestPolyLine(MCAD2DVPolyLine& line, const std::vector<MCADUV>& vertices)
{
    for (const MCADUV& v : vertices)
        line.AddVertex(v);
    return line;
}

TEST(CadCurve2d, LineParameterAndDistance)
{
    struct Case {
        MCADUV origin, direction, point;
        double t, distance;
    };
    // The parameter is the point's distance from the origin divided by the length of the
    // direction, not the foot of the perpendicular. For (4, 3) that is 5 / 2 = 2.5, while the foot
    // lies at 2. The distance is measured at right angles to the line, here 3.
    const Case cases[] = {
        {{0, 0}, {2, 0}, {4, 3}, 2.5, 3.0},
        // Behind the origin: the distance along the line, not its sign.
        {{1, 1}, {1, 0}, {-2, 1}, 3.0, 0.0},
        // A direction below 2^-52: the start parameter and the distance to the origin.
        {{1, 1}, {1e-17, 0}, {4, 5}, 0.0, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        MCAD2DVLine line;
        line.SetOrigin(c.origin);
        line.SetDirection(c.direction);
        // A value no case expects, so a call that returns true without writing t is noticed.
        double t = -7.0;
        EXPECT_TRUE(line.FindParameter(t, c.point, 1e-9));
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(line.ComputeDistance(c.point, 1e-9), c.distance);
    }
    MCAD2DVLine line;
    EXPECT_EQ(line.GetStartParameter(), 0.0);
    EXPECT_EQ(line.GetEndParameter(), 1.0);
    MCADParameterList_1d params;
    // A straight line needs no points in between, so even a tolerance of zero gives just the two
    // ends.
    line.RefineParameters(params, 0.25, 0.75, 0.0);
    EXPECT_EQ(params, (MCADParameterList_1d{0.25, 0.75}));
    EXPECT_THROW(line.UnsupportedOperation(), MCADException);
}

TEST(CadCurve2d, PlacedLineTrimsByPlacedPoints)
{
    MCAD2DVLine line;
    line.SetDirection({2, 0});
    ASSERT_TRUE(line.Translate({5, 1, 0}));
    MCADUV p;
    // The placed point is the own point moved by the translation: 0.5 * (2, 0) = (1, 0), and with
    // (5, 1) added (6, 1). EvaluatePoint leaves the placement out.
    line.EvaluatePlaced(p, 0.5);
    EXPECT_EQ(p, (MCADUV{6, 1}));
    line.EvaluatePoint(p, 0.5);
    EXPECT_EQ(p, (MCADUV{1, 0}));
    double t = 0;
    EXPECT_TRUE(line.FindParameterPlaced(t, {5.5, 1}, 1e-9));
    // (5.5, 1) is 0.5 from the placed origin (5, 1), and 0.5 / 2 = 0.25.
    EXPECT_DOUBLE_EQ(t, 0.25);

    // The trim points are given in placed coordinates. Taking off the placement leaves 0.4 and 1.6
    // along u, and dividing by the direction's length 2 gives the parameters 0.2 and 0.8.
    line.SetTrimByPoints({5.4, 1}, {6.6, 1}, 1, 1e-9);
    EXPECT_EQ(line.GetRange().GetTrimActive(), 2);
    EXPECT_NEAR(line.GetStartParameter(), 0.2, 1e-12);
    EXPECT_NEAR(line.GetEndParameter(), 0.8, 1e-12);
    MCADUV start, end;
    line.GetStartPoint(start);
    line.GetEndPoint(end);
    EXPECT_NEAR(start.x, 5.4, 1e-12);
    EXPECT_NEAR(end.x, 6.6, 1e-12);
    // Stored points in the line's own coordinates.
    EXPECT_NEAR(line.GetRange().GetStartPoint().x, 0.4, 1e-12);
    EXPECT_NEAR(line.GetRange().GetEndPoint().x, 1.6, 1e-12);
}

TEST(CadCurve2d, LineThroughPointsKeepsTheCallersOnlyReference)
{
    AHandle<MCAD2DVLine> handle(dynamic_cast<MCAD2DVLine*>(CreateCadObject(529)));
    ASSERT_TRUE(handle.Get());
    EXPECT_EQ(handle->GetObjectName(), L"2d v-line");
    // The line keeps its range from 0 to 1, so with origin (1, 2) the direction has to be (2, 4)
    // for the end to fall on (3, 6).
    MCAD2DVLine* same = SetLineThroughPoints({1, 2}, {3, 6}, *handle);
    EXPECT_EQ(same, handle.Get());
    // The function returns the caller's object without taking a reference. A count left higher
    // would keep the line alive after the handle lets go.
    EXPECT_EQ(handle->GetRefCount(), 1);
    MCADUV start, end;
    handle->GetStartPoint(start);
    handle->GetEndPoint(end);
    EXPECT_EQ(start, (MCADUV{1, 2}));
    EXPECT_EQ(end, (MCADUV{3, 6}));
}

TEST(CadCurve2d, PolyLineEvaluatesBetweenVertices)
{
    MCAD2DVPolyLine four;
    UvTestPolyLine(four, {{0, 0}, {1, 0}, {1, 1}, {3, 1}});
    // Vertex k sits at parameter k, so four vertices end at 3. At 2.5 the point is halfway between
    // (1, 1) and (3, 1), which is (2, 1).
    EXPECT_EQ(four.GetEndParameter(), 3.0);
    struct Case {
        double t;
        MCADUV expected;
    };
    const Case cases[] = {
        {2.5, {2, 1}},
        {3.0, {3, 1}},
        {0.0, {0, 0}},
        {1.0, {1, 0}},
        {0.5, {0.5, 0}},
        // Outside the open range: the nearest end.
        {-1.0, {0, 0}},
        {7.0, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Preset to a point off the polyline, so an evaluation that writes nothing shows up.
        MCADUV p{-9, -9};
        four.EvaluatePoint(p, c.t);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x);
        EXPECT_DOUBLE_EQ(p.y, c.expected.y);
    }

    MCAD2DVPolyLine one;
    UvTestPolyLine(one, {{5, 6}});
    MCADParameterList_1d params;
    EXPECT_EQ(one.VertexParameters(params), 1u);
    EXPECT_EQ(params, (MCADParameterList_1d{0.0}));
    // With one vertex there is no segment to interpolate on; each of these parameters, inside the
    // range or out, gives the vertex.
    for (double t : {0.0, 0.5, -2.0}) {
        MCADUV p;
        one.EvaluatePoint(p, t);
        EXPECT_EQ(p, (MCADUV{5, 6}));
    }
}

TEST(CadCurve2d, EmptyPolyLineHasAnEmptyRangeAndEvaluatesNothing)
{
    MCAD2DVPolyLine empty;
    EXPECT_EQ(empty.GetStartParameter(), 0.0);
    // The end is the vertex count less one, so an empty polyline has its end below its start. Code
    // that walks the range must expect this.
    EXPECT_EQ(empty.GetEndParameter(), -1.0);
    MCADParameterList_1d params;
    MCADPoint2dDoubleList points;
    empty.DefaultPoints(params, points);
    EXPECT_TRUE(params.empty());
    EXPECT_TRUE(points.empty());
    // Neither call writes to p without vertices. A caller has to preset the point or check for an
    // empty line first.
    MCADUV p{4, 4};
    empty.EvaluatePoint(p, 0.0);
    empty.GetStartPoint(p);
    EXPECT_EQ(p, (MCADUV{4, 4}));
    EXPECT_FALSE(empty.RemoveVertex(0));
    EXPECT_FALSE(empty.SetVertex(0, {1, 1}));
    empty.RangeParametersAndPoints(params, points, 0.5, 2.0);
    EXPECT_TRUE(params.empty());
}

TEST(CadCurve2d, PolyLineRangeCutsAtBothParameters)
{
    MCAD2DVPolyLine line;
    UvTestPolyLine(line, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    struct Case {
        double a, b;
        MCADParameterList_1d params;
    };
    // The lower parameter becomes a point of its own even between vertices, as with 1.5. The upper
    // one adds none: 2.5 ends the list at vertex 2, and 0.5 leaves vertex 0 alone. A lower
    // parameter on a vertex is not listed twice.
    const Case cases[] = {
        {0.0, 4.0, {0, 1, 2, 3, 4}},
        {1.5, 3.0, {1.5, 2, 3}},
        {1.0, 2.5, {1, 2}},
        {0.0, 0.5, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        MCADParameterList_1d params;
        MCADPoint2dDoubleList points;
        line.RangePoints(params, points, c.a, c.b);
        EXPECT_EQ(params, c.params);
        ASSERT_EQ(points.size(), params.size());
        auto p = points.begin();
        // The vertices lie at (k, 0), so the u of each point has to equal its parameter,
        // interpolated ones included.
        for (double t : params)
            EXPECT_DOUBLE_EQ((p++)->x, t);
    }
    EXPECT_TRUE(line.RemoveVertex(4));
    // Removing a vertex shortens the range by one, so parameters stored earlier may lie beyond the
    // end afterwards.
    EXPECT_EQ(line.GetEndParameter(), 3.0);
    EXPECT_TRUE(line.SetVertex(0, {-1, 0}));
    MCADUV start;
    line.GetStartPoint(start);
    EXPECT_EQ(start, (MCADUV{-1, 0}));
}

TEST(CadCurve2d, CircleRefinesFindsAndSolves)
{
    UvCircle circle;
    const double tol = 1e-3;
    MCADParameterList_1d params;
    MCADPoint2dDoubleList points;
    circle.SampleRange(params, points, tol);
    // More than the nine initial parameters, so chords were split. A chord over pi / 4 departs
    // from the unit circle by 1 - cos(pi / 8), about 0.076, well above the tolerance of 0.001.
    ASSERT_GT(params.size(), 9u);
    ASSERT_EQ(points.size(), params.size());
    auto p = points.begin();
    for (auto s = params.begin(); std::next(s) != params.end(); ++s, ++p) {
        // The sagitta of a chord within tol.
        const double half = (*std::next(s) - *s) / 2;
        EXPECT_LT(1 - std::cos(half), tol);
        // Guards against splitting too far: a chord twice as long must still depart by more than a
        // quarter of the tolerance. With steps of pi / 64 the departure is about 0.0003, and with
        // twice that about 0.0012.
        EXPECT_GT(1 - std::cos(2 * half), tol / 4);
    }

    double t = 0;
    // The point lies off the circle, at radius 2 and angle 1, so the parameter found is that of
    // the nearest point.
    EXPECT_TRUE(circle.FindParameter(t, {std::cos(1.0) * 2, std::sin(1.0) * 2}, 1e-12));
    EXPECT_NEAR(t, 1.0, 1e-9);
    MCADUV closest;
    circle.ComputeClosestPoint(closest, {0, 3}, 1e-12);
    EXPECT_NEAR(closest.x, 0.0, 1e-9);
    EXPECT_NEAR(closest.y, 1.0, 1e-9);
    EXPECT_NEAR(circle.ComputeDistance({0, 3}, 1e-12), 2.0, 1e-9);

    // v = 0.5 on the rising quarter is at pi / 6.
    double root = 0;
    // The second argument picks the coordinate, 0 for u and 1 for v. On this quarter v rises from
    // 0 to 1, so 0.5 is bracketed by the ends, while 2.0 below is not and the call returns false.
    EXPECT_TRUE(circle.BisectCoordinate(root, 1, 0.5, 0.0, kUvTestPi / 2, 1e-12));
    EXPECT_NEAR(root, kUvTestPi / 6, 1e-9);
    EXPECT_FALSE(circle.BisectCoordinate(root, 1, 2.0, 0.0, kUvTestPi / 2, 1e-12));
    EXPECT_NEAR(circle.SolveCoordinate(1, 0.5, 0.0, kUvTestPi / 2, 1e-12), kUvTestPi / 6, 1e-9);
    // u = 1 is met at the lower end itself, and that parameter comes back exactly.
    EXPECT_EQ(circle.SolveCoordinate(0, 1.0, 0.0, kUvTestPi / 2, 1e-12), 0.0);
    // Out of reach: no step is taken.
    EXPECT_EQ(circle.SolveCoordinate(1, 3.0, 0.0, kUvTestPi / 2, 1e-12), -1.0);

    circle.UpdateClosed();
    EXPECT_TRUE(circle.IsClosed());
    EXPECT_TRUE(circle.IsPeriodic());
    circle.SetTrimRange(0.0, kUvTestPi);
    // The closed state is computed again after the trim. Half the circle runs from (1, 0) to (-1,
    // 0), so its ends no longer meet although the untrimmed curve is periodic.
    circle.UpdateClosed();
    EXPECT_FALSE(circle.IsClosed());
}

TEST(CadCurve2d, RefinementOfANanCurveStopsAtTheCapAndTellsIt)
{
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 1);
    {
        // The capture lives in an inner block, so it ends before the plug-in's level is put back.
        testlog::Capture log("Log");
        UvCircle circle(1.0, true);
        MCADParameterList_1d params;
        MCADPoint2dDoubleList points;
        circle.SampleRange(params, points, 1e-3);
        // A comparison with NaN is false, so no chord passes and the splitting would not end by
        // itself. The cap of 90000 stops it, and the points still match the parameters in number.
        EXPECT_EQ(params.size(), 90000u);
        EXPECT_EQ(points.size(), 90000u);
        std::vector<std::string> lines;
        for (const testlog::Event& e : log.Events())
            lines.push_back(e.message);
        // One message for the whole refinement, not one for each rejected chord.
        EXPECT_EQ(lines, (std::vector<std::string>{"Error refining 2D curve"}));
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

TEST(CadCurve2d, LineEquationMapsBetweenRanges)
{
    struct Case {
        double fromLower, fromUpper, toLower, toUpper, x, y;
    };
    // First case: the slope is 10 / 2 = 5, so 1 maps to 10 + 5 = 15. Second case: the target runs
    // downwards, the slope is -2, and 0 maps to 4 - 2 = 2.
    const Case cases[] = {
        {0, 2, 10, 20, 1, 15},
        {-1, 1, 4, 0, 0, 2},
        // A zero-width source: a flat map onto the target's lower end.
        {3, 3, 10, 20, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        MCADDomainLimits from, to;
        from.SetRange(c.fromLower, c.fromUpper, false);
        to.SetRange(c.toLower, c.toUpper, false);
        MCAD2DLineEquation map;
        map.SetFromRanges(from, to);
        EXPECT_DOUBLE_EQ(map.Map(c.x), c.y);
        // A flat map has no inverse. Unmap then need not return x, but it must give a finite
        // number instead of the result of a division by zero.
        if (map.GetSlope() != 0.0)
            EXPECT_DOUBLE_EQ(map.Unmap(c.y), c.x);
        else
            EXPECT_TRUE(std::isfinite(map.Unmap(c.y)));
    }
}

TEST(CadCurve2d, SpikeDetectorClassifiesJoints)
{
    // The default tolerances: 0.05 degree and 3.140185e-7; a wider offset for the narrow case.
    const MCADSpikeDetector standard(0.0008726646259971648, 3.140185e-7, 1.0);
    const MCADSpikeDetector wide(0.0008726646259971648, 0.01, 1.0);
    struct Case {
        // A reference, so the detectors must outlive the table; both are locals declared before
        // it.
        const MCADSpikeDetector& detector;
        MCADUV a, b;
        int32_t kind;
    };
    // The arguments are the directions before and after the joint. (-1, 0.001) is 0.001 radian off
    // a full reversal, more than the angle tolerance of 0.00087, so it is no spike. Its sideways
    // offset of 0.001 is above 3.1e-7 but below 0.01, hence regular for one detector and narrow
    // for the other. A direction of length zero or 1e-17 is degenerate.
    const Case cases[] = {
        {standard, {1, 0}, {-1, 0}, MCADSpikeDetector::kSpike},
        {standard, {1, 0}, {0, 1}, MCADSpikeDetector::kRegular},
        {standard, {1, 0}, {1, 1}, MCADSpikeDetector::kRegular},
        {standard, {0, 0}, {1, 0}, MCADSpikeDetector::kDegenerate},
        {standard, {1, 0}, {0, 1e-17}, MCADSpikeDetector::kDegenerate},
        {standard, {1, 0}, {-1, 1e-3}, MCADSpikeDetector::kRegular},
        {wide, {1, 0}, {-1, 1e-3}, MCADSpikeDetector::kNarrow},
        {wide, {1, 0}, {-1, 1}, MCADSpikeDetector::kRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.y);
        EXPECT_EQ(c.detector.Classify(c.a, c.b), c.kind);
    }

    // From the triangulation parameters and the surface's UV limits ([0, 10] x [0, 5]).
    MCADTriangulationParameters parameters;
    cadtest::PlaneSurface plane;
    const MCADSpikeDetector fromSurface(parameters, plane);
    // The aspect is the ratio of the surface's UV extents, 10 / 5 = 2.
    EXPECT_EQ(fromSurface.GetAspect(), 2.0);
    EXPECT_EQ(fromSurface.Classify({1, 0}, {-1, 0}), MCADSpikeDetector::kSpike);
}

} // namespace
