/*
 * Checks how a 3D curve class finds parameters, trims, samples and refines, using two small
 * analytic curves whose right answers are known in closed form. The curves supply limits, starting
 * parameters and derivatives, and the base class routines under test call back into them. The
 * circle gives exact angles, distances and chord errors to compare with, while the line reports a
 * false derivative to drive Newton's method into its worst case. Helpers then measure sampled
 * points against the curve itself, so the tests pin down tolerances rather than particular point
 * lists. The log test also changes a shared log level and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "base/logging/MLogManager.h"
#include "base/logging/MLogPlugIn.h"
#include "base/tests/LogCapture.h"
#include "cad/core/MCADParameters.h"
#include "cad/curves/MCAD3DCurve.h"

namespace {

constexpr double kCurvePi = 3.141592653589793;

// A circle of radius r in the XY plane, t the angle; eight initial steps over any range.
// With lying set it reports the negated first derivative, so that every Newton step
// goes uphill.
class CircleCurve : public MCAD3DVCurve {
public:
    // _AnObject is a virtual base, so the most derived class has to construct it. The circle
    // passes the class object of MCAD3DVCurve and therefore has no class id of its own.
    explicit CircleCurve(double r = 10.0, double end = 2 * kCurvePi) : _AnObject(MCAD3DVCurve::Class()), m_r(r)
    {
        // The period stays 2 pi whatever end is, so a shorter range is a part of a turn and not a
        // shorter turn.
        SetLimits(0, end, false, true, 2 * kCurvePi);
    }
    MCAD3DCurve* Clone() const override { return new CircleCurve(*this); }
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override
    {
        params.clear();
        // Nine values, both ends included. Multiplying before dividing makes i = 2 over [0, 2 pi]
        // give exactly pi / 2, which the exact comparison in the FindParameter test needs.
        for (int i = 0; i <= 8; ++i)
            params.push_back(a + (b - a) * i / 8.0);
    }
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override
    {
        p = {m_r * std::cos(t), m_r * std::sin(t), 0};
        d1 = {-m_r * std::sin(t), m_r * std::cos(t), 0};
        // The second derivative of a circle about the origin is the negated position, so p must be
        // set first.
        d2 = {-p.x, -p.y, 0};
    }
    void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override
    {
        MCADCurvePoint d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }
    void EvaluatePoint(MCADCurvePoint& p, double t) const override
    {
        MCADCurvePoint d1, d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }

private:
    // Private, since copies are made through Clone. The virtual base must be named here again, or
    // the copy would be built with the default constructor of _AnObject.
    CircleCurve(const CircleCurve& other) : _AnObject(MCAD3DVCurve::Class()), MCAD3DVCurve(other), m_r(other.m_r) {}
    double m_r;
};

// The X axis over [-10, 10]; its reported derivative points the wrong way.
class LyingLine : public MCAD3DVCurve {
public:
    LyingLine() : _AnObject(MCAD3DVCurve::Class()) { SetLimits(-10, 10, false, false, 0); }
    MCAD3DCurve* Clone() const override { return nullptr; }
    void ParametersForRange(MCADParameterList_1d& params, double a, double b) const override
    {
        TwoParameters(params, a, b);
    }
    void EvaluateSecondOrder(MCADCurvePoint& p, MCADCurvePoint& d1, MCADCurvePoint& d2, double t) const override
    {
        p = {t, 0, 0};
        // The position grows with t while the derivative says it shrinks, so a step computed from
        // it leads away from the target.
        d1 = {-1, 0, 0};
        d2 = {0, 0, 0};
    }
    void EvaluateFirstOrder(MCADCurvePoint& p, MCADCurvePoint& d1, double t) const override
    {
        MCADCurvePoint d2;
        EvaluateSecondOrder(p, d1, d2, t);
    }
    void EvaluatePoint(MCADCurvePoint& p, double t) const override { p = {t, 0, 0}; }
};

// The tolerance travels in the segment length setting; the sampling tests then check it as the
// greatest distance between a chord and the curve.
MCADSegmentationParameters CurveTolerance(double tolerance)
{
    MCADSegmentationParameters s;
    s.SetSegmentLength(tolerance);
    return s;
}

// Distance of m from the infinite line through a and b, as t is not clamped to [0, 1]. With a =
// (0, 0, 0), b = (2, 0, 0), m = (1, 1, 0), t is 2 / 4 = 0.5 and the rest (0, 1, 0) has length 1.
// The points a and b must differ, or t is 0 / 0.
double CurveDistanceToLine(const MCADCurvePoint& a, const MCADCurvePoint& b, const MCADCurvePoint& m)
{
    const MCADCurvePoint d = b - a, w = m - a;
    const double t = (w.x * d.x + w.y * d.y + w.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
    return (w - d * t).Distance({0, 0, 0});
}

// Every chord of the lists has its middle within tol; parameters increase.
void CurveExpectChordsWithin(const CircleCurve& c, const MCADParameterList_1d& params, const MCADPoint3dDoubleList& points,
                        double tol)
{
    // A fatal failure leaves this helper but not the test that called it. The sizes must agree
    // because p advances in step with s below, and the loop needs at least one parameter.
    ASSERT_EQ(params.size(), points.size());
    auto p = points.begin();
    for (auto s = params.begin(); std::next(s) != params.end(); ++s, ++p) {
        EXPECT_LT(*s, *std::next(s));
        MCADCurvePoint m;
        c.EvaluatePoint(m, (*s + *std::next(s)) / 2);
        EXPECT_LT(CurveDistanceToLine(*p, *std::next(p), m), tol);
    }
}

// Keeps the messages in the order of the events, so that a test can compare the whole log and
// notice an extra line as well as a lost one.
std::vector<std::string> CurveLogLines(const testlog::Capture& log)
{
    std::vector<std::string> lines;
    for (const testlog::Event& e : log.Events())
        lines.push_back(e.message);
    return lines;
}

TEST(CadCurve, ClassesAreAbstractAndRegistered)
{
    struct Case {
        AClass& cls;
        const wchar_t* name;
        int32_t id;
    };
    const Case cases[] = {{MCADCurve::Class(), L"Abstract curve", 526},
                          {MCAD3DCurve::Class(), L"Abstract 3d curve", 540},
                          {MCAD3DVCurve::Class(), L"Abstract 3d v-curve", 541}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.cls.GetClassId(), c.id);
        EXPECT_EQ(std::wstring(c.cls.GetName()), c.name);
        // An abstract class is registered with id and name, but creating an object from it yields
        // null.
        EXPECT_EQ(c.cls.Create(), nullptr);
    }
    CircleCurve circle;
    EXPECT_TRUE(circle.IsA(526));
    EXPECT_TRUE(circle.IsA(541));
    EXPECT_EQ(circle.GetCurveFlags(), 0u);
}

TEST(CadCurve, ClosedWhenTheEndsMeet)
{
    struct Case {
        double end;
        bool closed;
    };
    // The last case leaves a gap of about 10 * 1e-6 = 1e-5 between the ends, which still counts as
    // open.
    const Case cases[] = {{2 * kCurvePi, true}, {kCurvePi, false}, {2 * kCurvePi - 1e-6, false}};
    for (const Case& c : cases) {
        CircleCurve circle(10.0, c.end);
        // The constructor made the circle periodic. Clearing the flag first means that the value
        // read below was set by UpdateClosed.
        circle.SetPeriodicFlag(false);
        circle.UpdateClosed();
        EXPECT_EQ(circle.IsClosed(), c.closed) << c.end;
        EXPECT_EQ(circle.IsPeriodic(), c.closed) << c.end;
        if (c.closed)
            EXPECT_EQ(circle.GetPeriodValue(), c.end);
    }
    // Start and end coincide here too, but a range of length 0 must not be taken for a closed
    // curve.
    CircleCurve empty(10.0, 0.0);
    empty.UpdateClosed();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsClosed());
}

TEST(CadCurve, BoundingBoxTakesTheMiddleWhenTheEndsCoincide)
{
    struct Case {
        double end;
        MCADCurvePoint max;
        bool append;
    };
    // A quarter circle runs from (10, 0) to (0, 10), hence a maximum of (10, 10). The third case
    // appends, so the point already in the box keeps its maximum at 20; without append that point
    // is dropped.
    const Case cases[] = {{2 * kCurvePi, {10, 0, 0}, false}, {kCurvePi / 2, {10, 10, 0}, false},
                          {kCurvePi / 2, {20, 20, 20}, true}};
    for (const Case& c : cases) {
        CircleCurve circle(10.0, c.end);
        MCADBoundingBox3D box;
        box.Extend(MCADCurvePoint{20, 20, 20});
        EXPECT_TRUE(circle.AddToBoundingBox(box, c.append));
        EXPECT_NEAR(box.Maximum().x, c.max.x, 1e-12);
        EXPECT_NEAR(box.Maximum().y, c.max.y, 1e-12);
        EXPECT_NEAR(box.Maximum().z, c.max.z, 1e-12);
        // The full circle: start (10, 0) and middle (-10, 0) only.
        if (c.end > kCurvePi)
            EXPECT_NEAR(box.Minimum().x, -10, 1e-12);
    }
}

TEST(CadCurve, FindParameterSearchesThenRefines)
{
    CircleCurve circle;
    // On a sample: found without iterating, exactly.
    double t = -1;
    EXPECT_TRUE(circle.FindParameter(t, {0, 10, 0}, 1e-9));
    EXPECT_EQ(t, kCurvePi / 2);

    struct Case {
        double angle;
        double radius;
    };
    // Points inside and outside the circle, and one close to the end of the range, where 6.2 must
    // not come back as a value near 0. All are lifted to z = 1, which leaves the nearest angle
    // unchanged.
    const Case cases[] = {{0.3, 10}, {0.3, 25}, {2.0, 3}, {4.0, 10.5}, {6.2, 12}};
    for (const Case& c : cases) {
        const MCADCurvePoint p{c.radius * std::cos(c.angle), c.radius * std::sin(c.angle), 1.0};
        EXPECT_TRUE(circle.FindParameter(t, p, 1e-10)) << c.angle;
        EXPECT_NEAR(t, c.angle, 1e-9) << c.angle;
        MCADCurvePoint closest;
        circle.ClosestPoint(closest, p, 1e-10);
        EXPECT_NEAR(closest.Distance({10 * std::cos(c.angle), 10 * std::sin(c.angle), 0}), 0, 1e-8);
        // The radial gap and the height are at right angles: radius 25 gives hypot(15, 1), about
        // 15.03.
        EXPECT_NEAR(circle.Distance(p, 1e-10), std::hypot(c.radius - 10, 1.0), 1e-8);
    }
}

TEST(CadCurve, NewtonWhoseEveryTrialIsWorseKeepsTheSmallestStep)
{
    // Step 1 uphill; the trial at a factor of 2^-25 stands, and only the step test can
    // still say converged.
    struct Case {
        double tol;
        bool converged;
    };
    const Case cases[] = {{1e-6, true}, {1e-9, false}};
    for (const Case& c : cases) {
        LyingLine line;
        double t = 0;
        // At t = 0 the offset to the target and the false derivative give a step of -1. Shrunk by
        // 2^-25 it is about 3e-8, which is below 1e-6 but above 1e-9.
        EXPECT_EQ(line.RefineParameter(t, {1, 0, 0}, c.tol), c.converged) << c.tol;
        // The parameter has moved in both cases, so a caller that gets false does not get its old
        // value back.
        EXPECT_EQ(t, -std::ldexp(1.0, -25)) << c.tol;
    }
}

TEST(CadCurve, ParametersOutsideThePeriodRepeatAndClip)
{
    CircleCurve circle;
    MCADParameterList_1d params;
    circle.ParametersInRange(params, -kCurvePi, 3 * kCurvePi);
    const std::vector<double> values(params.begin(), params.end());
    // Two turns of eight steps each, plus the closing value, make at least 17.
    ASSERT_GE(values.size(), 17u);
    EXPECT_EQ(values.front(), -kCurvePi);
    EXPECT_EQ(values.back(), 3 * kCurvePi);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1], values[i]);
    // Inside the range: the class's own parameters of [a, b].
    circle.ParametersInRange(params, 1, 2);
    EXPECT_EQ(params.size(), 9u);
    EXPECT_EQ(params.front(), 1.0);
    EXPECT_EQ(params.back(), 2.0);
}

TEST(CadCurve, TrimWithPointsReturnsTheStoredPoints)
{
    CircleCurve circle;
    circle.Translate({0, 0, 5});
    // Neither point lies on the circle, so getting them back proves that they were stored and not
    // evaluated from the parameters 1 and 2.
    const MCADCurvePoint a{1, 2, 3}, b{4, 5, 6};
    EXPECT_EQ(circle.SetTrimWithPoints(1, a, 2, b, 1), 5);
    EXPECT_EQ(circle.GetTrimActive(), 5);
    EXPECT_EQ(circle.GetStartParameter(), 1.0);
    EXPECT_EQ(circle.GetEndParameter(), 2.0);
    MCADCurvePoint start, end, own;
    circle.GetStartPoint(start);
    circle.GetEndPoint(end);
    circle.GetStartPointByKind(own, 0);
    EXPECT_EQ(start, a);
    EXPECT_EQ(end, b);
    // Kind 0 gives the point before placement: the stored z of 3 less the translation of 5 is -2.
    EXPECT_EQ(own, (MCADCurvePoint{1, 2, -2}));

    // By points: the parameters found, the points kept as given.
    CircleCurve byPoints;
    // The two points lie on the circle at a quarter and at half a turn, so the expected parameters
    // are pi / 2 and pi.
    byPoints.SetTrimByPoints({0, 10, 0}, {-10, 0, 0}, 0, 1e-10);
    EXPECT_NEAR(byPoints.GetStartParameter(), kCurvePi / 2, 1e-12);
    EXPECT_NEAR(byPoints.GetEndParameter(), kCurvePi, 1e-12);

    // Untrimmed: the ends are evaluated and placed.
    CircleCurve plain;
    plain.Translate({0, 0, 5});
    plain.GetStartPoint(start);
    EXPECT_EQ(start, (MCADCurvePoint{10, 0, 5}));
}

TEST(CadCurve, AdaptiveSamplingMeetsTheChordTolerance)
{
    struct Case {
        double tol;
        double a;
        double b;
    };
    const Case cases[] = {{1e-2, 0, 2 * kCurvePi}, {1e-4, 0, 2 * kCurvePi}, {1e-3, 1, 2}};
    for (const Case& c : cases) {
        CircleCurve circle;
        MCADParameterList_1d params;
        MCADPoint3dDoubleList points;
        circle.SampleAdaptive(params, points, c.a, c.b, CurveTolerance(c.tol));
        EXPECT_EQ(params.front(), c.a);
        EXPECT_EQ(params.back(), c.b);
        CurveExpectChordsWithin(circle, params, points, c.tol);
        // The nine starting values are too coarse in each case. A step of pi / 4 leaves a chord
        // error of 10 * (1 - cos(pi / 8)), about 0.76, and a step of 1/8 over [1, 2] still leaves
        // about 0.02 against 1e-3.
        EXPECT_GT(params.size(), 9u);
    }
    CircleCurve circle;
    EXPECT_NEAR(circle.LengthOfRange(1e-6), 20 * kCurvePi, 1e-3);
}

TEST(CadCurve, RefinementStopsAtTheCapAndTellsIt)
{
    MLogManager manager;
    MLogPlugIn& plugIn = MLogManager::GetPlugIn();
    // The level belongs to the shared plug-in, so it is saved here and restored below. The checks
    // in between do not return early, which would skip the restoring.
    const LONG mask = plugIn.GetLevel(MLogPlugIn::OUTPUT_FILE);
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask | 1);
    {
        // A tolerance of 0 is never met; 9 initial parameters give a cap of 90000.
        testlog::Capture log("Log");
        CircleCurve circle;
        MCADParameterList_1d params;
        MCADPoint3dDoubleList points;
        circle.SampleAdaptive(params, points, 0, 2 * kCurvePi, CurveTolerance(0.0));
        EXPECT_EQ(params.size(), 90000u);
        EXPECT_EQ(points.size(), 90000u);
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), 2 * kCurvePi);

        MCADParameterList_1d chords;
        circle.DefaultParameters(chords);
        MCADPoint3dDoubleList chordPoints;
        circle.RefineToChordTolerance(chords, chordPoints, 0.0);
        EXPECT_EQ(chords.size(), 90000u);
        EXPECT_EQ(chordPoints.size(), 90000u);
        // Each of the two refinements reports once, and still leaves a usable list with both ends
        // in place.
        EXPECT_EQ(CurveLogLines(log), (std::vector<std::string>{"Error refining 3D curve", "Error refining 3D curve"}));
    }
    plugIn.SetLevel(MLogPlugIn::OUTPUT_FILE, mask);
}

TEST(CadCurve, ChordToleranceRefinementInScaledUnits)
{
    struct Case {
        double scale;
        double tol;
    };
    // The tolerance holds in scaled units: at scale 2 the radius is 20 and the same step leaves
    // twice the error. Even 0.5 forces a refinement, since the starting chords are off by about
    // 0.76; halving them once leaves about 0.19.
    const Case cases[] = {{1.0, 1e-3}, {2.0, 1e-3}, {1.0, 0.5}};
    for (const Case& c : cases) {
        CircleCurve circle;
        circle.SetScale(c.scale, false);
        MCADParameterList_1d params;
        circle.DefaultParameters(params);
        MCADPoint3dDoubleList points;
        circle.RefineToChordTolerance(params, points, c.tol);
        ASSERT_EQ(params.size(), points.size());
        auto p = points.begin();
        for (auto s = params.begin(); std::next(s) != params.end(); ++s, ++p) {
            MCADCurvePoint m;
            // The points are scaled, so the middle must be too; at scale 2 the plain point would
            // be 10 units away from them.
            circle.EvaluateScaled(m, (*s + *std::next(s)) / 2);
            EXPECT_LT(CurveDistanceToLine(*p, *std::next(p), m), c.tol);
            EXPECT_NEAR(p->Distance({0, 0, 0}), 10 * c.scale, 1e-9);
        }
    }
}

} // namespace
