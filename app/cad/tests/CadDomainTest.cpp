/*
 * Checks the interval arithmetic under curves and surfaces: one-dimensional limits with and
 * without a period, parameter lists built over such limits, and rectangles that pair two of them
 * as u and v. The tests go upwards in that order, so a failure in the limits is likely to show
 * again in the lists and rectangles. Many calls change their argument in place and also return a
 * flag, and the tests check both because the flag does not mean the same thing everywhere. Most
 * expected numbers follow from wrapping by whole periods or clamping to the nearer bound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cad/core/MCADDomainLimits.h"
#include "cad/core/MCADParameterList.h"
#include "cad/surfaces/MCADUVRectangle.h"
#include "cad/tests/CadTestSurfaces.h"

namespace {

// The interval [0, 1], either closed with period 1 or plain with period 0. Most cases below use it
// because the whole part of a value is then its period index.
MCADDomainLimits UnitDomain(bool periodic)
{
    MCADDomainLimits d;
    d.SetAll(0, 1, periodic, periodic, periodic ? 1 : 0);
    return d;
}

std::vector<double> Values(const MCADDoubleList& list)
{
    return {list.begin(), list.end()};
}

TEST(CadDomainLimits, DefaultsPeriodAndRange)
{
    MCADDomainLimits d;
    EXPECT_EQ(d.GetLower(), -1000000.0);
    EXPECT_EQ(d.GetUpper(), 1000000.0);
    EXPECT_FALSE(d.IsPeriodic());
    EXPECT_FALSE(d.IsClosed());
    EXPECT_FALSE(d.IsTrimmed());
    EXPECT_FALSE(d.IsBounded());
    // The default range of a million either way has finite numbers but counts as unbounded.
    EXPECT_TRUE(d.IsUnbounded());

    MCADDomainLimits p;
    p.SetAll(0, 4, false, true, 0);
    // A periodic interval given a period of 0 uses its length, here 4 - 0.
    EXPECT_EQ(p.Period(), 4.0);
    p.SetRange(2, 5, false);
    p.SetClosed(true);
    // Closing the interval makes its length the period: 5 - 2 = 3.
    EXPECT_EQ(p.GetPeriodValue(), 3.0);
    EXPECT_TRUE(p.IsPeriodic());

    MCADDomainLimits r;
    r.SetAll(0, 3, false, true, 4);
    r.SetRange(0, 4, false);
    // The range now spans the whole period of 4, which closes it. With true as the last argument
    // the same range loses both the closed state and the period.
    EXPECT_TRUE(r.IsClosed());
    r.SetRange(0, 4, true);
    EXPECT_FALSE(r.IsClosed());
    EXPECT_EQ(r.GetPeriodValue(), 0.0);
}

TEST(CadDomainLimits, PeriodicArithmetic)
{
    struct Case {
        const char* what;
        bool periodic;
        double x;
        bool moved;
        double result;
    };
    const Case cases[] = {
        {"above, periodic", true, 2.25, true, 0.25},
        {"below, periodic", true, -0.75, true, 0.25},
        {"above, clamped", false, 2.25, true, 1.0},
        {"below, clamped", false, -0.75, true, 0.0},
        {"inside", true, 0.5, false, 0.5},
    };
    for (const Case& c : cases) {
        double x = c.x;
        // A periodic value moves by whole periods, so 2.25 becomes 0.25, while a plain one stops
        // at the nearer bound. The result tells whether the value was changed.
        EXPECT_EQ(UnitDomain(c.periodic).MoveIntoDomain(x), c.moved) << c.what;
        EXPECT_DOUBLE_EQ(x, c.result) << c.what;
    }
    const MCADDomainLimits d = UnitDomain(true);
    // The index rounds down, so -0.25 belongs to period -1 and the upper bound 1.0 already to the
    // next period. An index too large for 32 bits stops at the greatest value.
    EXPECT_EQ(d.GetPeriodIndex(-0.25), -1);
    EXPECT_EQ(d.GetPeriodIndex(1.0), 1);
    EXPECT_EQ(d.GetPeriodIndex(1e300), INT32_MAX);

    double x = 0.9;
    // 0.9 is 0.8 away from 0.1, more than half a period, so it drops by 1 and ends 0.2 away. 0.6
    // is half a period away and stays.
    EXPECT_TRUE(d.ShiftTowardsValue(x, 0.1));
    EXPECT_DOUBLE_EQ(x, -0.1);
    x = 0.6;
    EXPECT_FALSE(d.ShiftTowardsValue(x, 0.1));
    EXPECT_EQ(x, 0.6);

    const double starts[][2] = {{0.5, 1.0}, {0.4, 0.0}};
    for (const auto& s : starts) {
        x = s[0];
        // A tie goes up, so 0.5 becomes 1. The result is false although x has moved; it is not a
        // sign of change as it is for MoveIntoDomain.
        EXPECT_FALSE(d.SnapToPeriodStart(x));
        EXPECT_EQ(x, s[1]);
    }
    EXPECT_TRUE(d.ContainsPeriodic(7.5));
    EXPECT_EQ(d.Wrapped(3.25), 0.25);
    EXPECT_EQ(d.NearestPeriodStart(2.6), 3.0);
}

TEST(CadDomainLimits, ZeroPeriodIsNotPeriodic)
{
    MCADDomainLimits d;
    // The period is 0 and so is the length that would replace it. The calls below must then clamp
    // to 2 or leave the value alone, as there is nothing to divide by.
    d.SetAll(2, 2, false, true, 0);
    EXPECT_FALSE(d.HasUsablePeriod());
    double x = 5.0;
    EXPECT_TRUE(d.MoveIntoDomain(x));
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(d.GetPeriodIndex(5.0), 0);
    x = 9.0;
    EXPECT_FALSE(d.ShiftTowardsValue(x, 0.0));
    EXPECT_EQ(d.Wrapped(7.0), 2.0);
    EXPECT_FALSE(d.ContainsPeriodic(7.0));
    x = 3.0;
    EXPECT_TRUE(d.NearestPeriodicValue(x));
    EXPECT_EQ(x, 2.0);
}

TEST(CadDomainLimits, TrimKeepsPeriodsAndSnapsToBounds)
{
    MCADDomainLimits d = UnitDomain(false);
    EXPECT_TRUE(d.SetTrim(0.25, 0.75, false));
    EXPECT_EQ(d.GetLower(), 0.25);
    EXPECT_EQ(d.GetUpper(), 0.75);
    EXPECT_TRUE(d.ResetTrim());
    // A start of 1e-11 snaps to the bound 0. The trim then equals the full domain, and false says
    // that nothing was trimmed.
    EXPECT_FALSE(d.SetTrim(1e-11, 1.0, false));

    MCADDomainLimits p = UnitDomain(true);
    // An end below the start lies in the next period: 0.25 + 1 = 1.25.
    EXPECT_TRUE(p.SetTrim(0.75, 0.25, false));
    EXPECT_EQ(p.GetLower(), 0.75);
    EXPECT_EQ(p.GetUpper(), 1.25);
}

TEST(CadParameterList, ClipCloseUniformAndRepeat)
{
    MCADParameterList_1d list;
    // The spacing is (last - first) / count; a limit replaces an end within a tenth of it.
    struct Limits {
        std::vector<double> values;
        std::vector<double> closed;
    };
    // For 0.05, 0.5, 1.0 the spacing is 0.95 / 3, a tenth of it about 0.032, so 0.05 stays and 0
    // is added before it. With 0.02 as first value the tenth is about 0.033 and 0 takes its place.
    // A single value has spacing 0, so both limits are added.
    const Limits limits[] = {
        {{}, {0, 1}},
        {{0.5}, {0, 0.5, 1}},
        {{0.05, 0.5, 1.0}, {0, 0.05, 0.5, 1.0}},
        {{0.02, 0.5, 1.0}, {0, 0.5, 1.0}},
        {{0.02, 0.5, 0.98}, {0, 0.5, 1.0}},
        {{0.2, 0.5, 0.7}, {0, 0.2, 0.5, 0.7, 1}},
    };
    for (const Limits& l : limits) {
        list.assign(l.values.begin(), l.values.end());
        EXPECT_EQ(AddRangeLimits(0, list, 1), int(l.closed.size()));
        EXPECT_EQ(Values(list), l.closed);
    }

    list.assign({-3, -2, -1});
    list.ClipToRange(0, 1, false);
    EXPECT_TRUE(list.empty());
    list.assign({-3, -2});
    // No value lies in the range in either call; the flag decides whether the list ends up empty
    // or holds the two limits.
    list.ClipToRange(0, 1, true);
    EXPECT_EQ(Values(list), (std::vector<double>{0, 1}));

    struct Uniform {
        double lo, hi, step;
        bool accepted;
        std::vector<double> values;
    };
    // The step is an upper bound: 1 / 0.3 rounds up to 4 intervals of 0.25. An inverted range
    // yields its first value, and a step that is zero, negative or too small to count with is
    // refused, leaving just the two ends.
    const Uniform uniforms[] = {
        {0, 1, 0.3, true, {0, 0.25, 0.5, 0.75, 1}},
        {1, 0, 0.3, true, {0}},
        {0, 1, 0, false, {0, 1}},
        {0, 1, -1, false, {0, 1}},
        {0, 1, 1e-300, false, {0, 1}},
    };
    for (const Uniform& u : uniforms) {
        MCADDoubleList l;
        EXPECT_EQ(SetUniform(l, u.lo, u.hi, u.step), u.accepted) << u.step;
        EXPECT_EQ(Values(l), u.values) << u.step;
    }

    const MCADDomainLimits d = UnitDomain(true);
    list.assign({0.0, 0.5, 1.0});
    // Whole periods are produced, so the list covers [2, 3] and is not cut to 2.1 and 2.9.
    list.RepeatOverPeriods(2.1, 2.9, d);
    EXPECT_EQ(Values(list), (std::vector<double>{2.0, 2.5, 3.0}));
    list.assign({0.0, 0.5, 1.0});
    // Where two periods meet, the end of one and the start of the next appear once.
    list.RepeatOverPeriods(0.1, 2.9, d);
    EXPECT_EQ(Values(list), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3}));
    list.assign({0.0, 1.0});
    list.RepeatOverPeriods(-50, 50, d);
    // The repetition is limited: 21 periods from -10 to 11 instead of the hundred asked for, and
    // 22 values because neighbours share their ends.
    EXPECT_EQ(list.size(), 22u);
    EXPECT_EQ(list.front(), -10.0);
    EXPECT_EQ(list.back(), 11.0);
}

TEST(CadParameterList, PropertiesAndChords)
{
    MCADLoopProperties p;
    p.m_smallFinTest = 2;
    p.m_closed = 2;
    p.m_spikes = 2;
    // The texts are joined without a separator, and the spikes value adds none here.
    EXPECT_EQ(p.Describe(), L"closedsmall fin test");
    p.Reset();
    EXPECT_EQ(p.Describe(), L"");

    MCADDomainLimitsList ranges;
    EXPECT_FALSE(ranges.Contains(0.5));
    ranges.push_back(UnitDomain(false));
    // The upper bound belongs to the range.
    EXPECT_TRUE(ranges.Contains(1.0));
    EXPECT_FALSE(ranges.Contains(1.5));

    const MMPoint3d<double> a(0, 0, 0), b(1, 1, 0), c(2, 0, 0);
    // The middle point is 1 away from the chord, which exceeds 0.5 but not 1.5. A chord whose ends
    // coincide has no direction and gives false.
    EXPECT_TRUE(PointDeviatesFromChord(false, a, b, c, 10, 0.5));
    EXPECT_FALSE(PointDeviatesFromChord(false, a, b, c, 10, 1.5));
    EXPECT_FALSE(PointDeviatesFromChord(false, a, b, a, 10, 0.1));
    // The middle point lies on the chord, so its distance is 0; the true comes from the flag and
    // the fifth argument.
    EXPECT_TRUE(PointDeviatesFromChord(true, a, MMPoint3d<double>(1, 0, 0), c, 1, 0.5));
}

TEST(CadUVRectangle, BorderCodesSnapsAndBoxes)
{
    MCADUVSurfaceLimits r;
    r.SetRanges(0, 2, 0, 1);
    struct Case {
        MCADUV point;
        int code;
    };
    // Codes 0 and 1 are the lower and upper u border, 2 and 3 those of v, 4 to 7 the corners going
    // round from (0, 0), and 8 the inside. The last point is off its corner by 1e-9, within the
    // tolerance of 1e-8.
    const Case cases[] = {
        {{0, 0}, 4}, {{2, 0}, 5}, {{2, 1}, 6}, {{0, 1}, 7}, {{1, 1}, 3},
        {{1, 0}, 2}, {{0, 0.5}, 0}, {{2, 0.5}, 1}, {{1, 0.5}, 8}, {{1e-9, 1 - 1e-9}, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.GetBorderPosition(c.point, 1e-8), c.code) << c.point.x << " " << c.point.y;

    MCADUV out;
    // u = 1 is equally far from 0 and 2, and the tie goes to the lower bound. The results here use
    // the border codes above.
    EXPECT_EQ(r.SnapToNearerBound(0, out, MCADUV(1, 0.3)), 0);
    EXPECT_EQ(out, MCADUV(0, 0.3));
    // The border u = 2 is 0.1 away, while both v borders are 0.5 away.
    EXPECT_EQ(r.ProjectToBorder(out, MCADUV(1.9, 0.5)), 1);
    EXPECT_EQ(out, MCADUV(2, 0.5));

    MCADUVRectangle box;
    box.SetToBoundingBox(MCADPoint2dDoubleList());
    EXPECT_TRUE(box.IsEmpty());
    box.SetToBoundingBox(MCADPoint2dDoubleList{{1, 1}, {3, -1}});
    EXPECT_EQ(box.Length(0), 2.0);
    EXPECT_EQ(box.Centre(), MCADUV(2, 0));
    MCADUVRectangle same(box);
    same.Unite(box);
    EXPECT_TRUE(same.Equals(box));

    MCADUVSurfaceLimits periodic;
    periodic.SetAll(0, 0, 1, true, true, 1);
    periodic.SetAll(1, 0, 1, true, true, 1);
    // Starting from 5 shows that both indices are written even when the result is false.
    int32_t iu = 5, iv = 5;
    EXPECT_FALSE(periodic.GetPeriodIndices(iu, iv, MCADUV(0, 0.5)));
    EXPECT_EQ(iu, 0);
    EXPECT_EQ(iv, 0);
    EXPECT_TRUE(periodic.GetPeriodIndices(iu, iv, MCADUV(0.5, 2.5)));
    MCADUV snapped(0.5, 0.25);
    EXPECT_FALSE(periodic.SnapToPeriodStarts(snapped));
    EXPECT_EQ(snapped, MCADUV(1, 0));
    EXPECT_TRUE(periodic.IsBorderPeriodic(2));
    EXPECT_EQ(GetCornerPoint(6, r), MCADUV(2, 1));
    // A code that is not a corner falls back to the lower corner.
    EXPECT_EQ(GetCornerPoint(3, r), MCADUV(0, 0));
}

// A rectangle holds pointers to its own four bounds. A plain memberwise copy would point into the
// source, so construction and both forms of assignment must leave each object pointing at itself.
TEST(CadUVRectangle, CopiesKeepTheirOwnBoundPointers)
{
    MCADUVRectangle a;
    a.SetToPoint(MCADUV(1, 2));
    const double* own[4] = {a.BoundPointer(0), a.BoundPointer(1), a.BoundPointer(2), a.BoundPointer(3)};
    MCADUVRectangle b(a);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(b.BoundPointer(i), own[i]);
    EXPECT_EQ(b.RawUMin(), 1.0);
    MCADUVRectangle c;
    c.Extend(MCADUV(5, 5));
    a = c;
    a.Assign(c);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.BoundPointer(i), own[i]);
    std::vector<MCADUVRectangle> many(3, a);
    // Growing the vector may move its elements to new storage, after which the pointers must refer
    // to the new place.
    many.resize(20);
    EXPECT_EQ(many[1].BoundPointer(0), many[1].Limits(0).MinRawPointer());
    EXPECT_EQ(many[1].RawVMax(), a.RawVMax());
}

} // namespace

namespace {

// [0, 0.5] of a direction with period 1: periodic, but not a whole period.
MCADDomainLimits HalfPeriodDomain()
{
    MCADDomainLimits d;
    d.SetAll(0, 0.5, false, true, 1);
    return d;
}

TEST(CadDomainLimits, PartialPeriodImagesAndDistances)
{
    const MCADDomainLimits d = HalfPeriodDomain();
    struct Case {
        double x;
        bool containsPeriodic;
        double nearest;
        double distance;
    };
    // The valid images are [k, k + 0.5]. 0.75 is 0.25 from both 0.5 and 1.0 and the tie goes to
    // 0.5; 0.9 is nearest to 1.0, the image of 0. A value inside an image, such as 1.25, is left
    // where it is.
    const Case cases[] = {
        {1.25, true, 1.25, 0.0},
        {0.75, false, 0.5, 0.25},
        {0.9, false, 0.0, 0.1},
        {-0.3, false, 0.5, 0.2},
        {0.2, true, 0.2, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.ContainsPeriodic(c.x), c.containsPeriodic) << c.x;
        double x = c.x;
        EXPECT_EQ(d.NearestPeriodicValue(x), !c.containsPeriodic) << c.x;
        EXPECT_DOUBLE_EQ(x, c.nearest) << c.x;
        EXPECT_NEAR(d.PeriodicDistance(c.x), c.distance, 1e-15) << c.x;
    }
    MCADDomainLimits other;
    other.SetAll(0, 0.5, false, false, 0);
    double x = 2.3;
    // The period comes from d and the target range from other: 2.3 - 2 = 0.3, and -1.8 + 2 = 0.2.
    EXPECT_TRUE(d.ShiftTowards(x, other));
    EXPECT_NEAR(x, 0.3, 1e-15);
    x = -1.8;
    EXPECT_TRUE(d.ShiftTowards(x, other));
    EXPECT_NEAR(x, 0.2, 1e-15);
    x = 0.4;
    EXPECT_FALSE(d.ShiftTowards(x, other));
    // With period 1 the length 2.5 exceeds two periods and 1.5 does not.
    EXPECT_TRUE(d.SpansMorePeriods(0, 2.5, 2));
    EXPECT_FALSE(d.SpansMorePeriods(0, 1.5, 2));
}

TEST(CadDomainLimits, NormalisedValuesBoundsAndExtension)
{
    MCADDomainLimits d;
    d.SetAll(2, 6, false, false, 0);
    EXPECT_EQ(d.FromNormalized(0.25), 3.0);
    EXPECT_EQ(d.ToNormalized(5), 0.75);
    double start = 0, end = 0;
    d.FromNormalizedRange(start, end, 0.25, 0.5);
    EXPECT_EQ(start, 3.0);
    EXPECT_EQ(end, 4.0);
    // Mirroring is about the middle of the interval, 2 + 6 - 3 = 5; with true the value stays as
    // it is.
    EXPECT_EQ(d.Mirror(3, false), 5.0);
    EXPECT_EQ(d.Mirror(3, true), 3.0);
    EXPECT_EQ(d.DistanceOutside(7.5), 1.5);
    EXPECT_EQ(d.DistanceOutside(1), 1.0);
    EXPECT_EQ(d.DistanceOutside(4), 0.0);
    double x = 2.05;
    EXPECT_TRUE(d.SnapToBound(x, 0.1));
    EXPECT_EQ(x, 2.0);
    x = 2.1;
    // In binary 2.1 - 2 comes out slightly above 0.1, so the value is just out of reach.
    EXPECT_FALSE(d.SnapToBound(x, 0.1));

    MCADDomainLimits a, b;
    a.SetAll(0, 4, false, false, 0);
    b.SetAll(3, 8, false, false, 0);
    MCADDomainLimits both;
    // The overlap [3, 4] exists and the result is false, so false must not be read as nothing in
    // common.
    EXPECT_FALSE(both.Intersect(a, b));
    EXPECT_EQ(both.GetLower(), 3.0);
    EXPECT_EQ(both.GetUpper(), 4.0);

    // The first value extended into an inverted interval sets both ends.
    MCADDomainLimits grown;
    grown.SetInverted();
    EXPECT_TRUE(grown.IsEmpty());
    EXPECT_TRUE(grown.Extend(1.5));
    EXPECT_EQ(grown.GetLower(), 1.5);
    EXPECT_EQ(grown.GetUpper(), 1.5);
    EXPECT_TRUE(grown.Extend(-1));
    EXPECT_FALSE(grown.Extend(0));
    // From -1 to 1.5; the value 0 lay inside and changed nothing.
    EXPECT_EQ(grown.Length(), 2.5);
}

TEST(CadDomainLimits, TrimOfADomainOfSeveralPeriods)
{
    MCADDomainLimits d;
    d.SetAll(0, 3, false, true, 1);
    // The trimmed range is brought into one period.
    EXPECT_TRUE(d.SetTrim(0.25, 2.75, false));
    EXPECT_EQ(d.GetLower(), 0.25);
    EXPECT_EQ(d.GetUpper(), 0.75);
    EXPECT_FALSE(d.IsClosed());
    d.ResetTrim();
    EXPECT_TRUE(d.SetTrim(0.25, 2.75, true));
    EXPECT_EQ(d.GetUpper(), 2.75);
    d.ResetTrim();
    // Equal ends span one whole period, which closes the interval.
    EXPECT_TRUE(d.SetTrim(0.5, 0.5, false));
    EXPECT_EQ(d.GetUpper(), 1.5);
    EXPECT_TRUE(d.IsClosed());
}

TEST(CadUVRectangle, ClampsAgainstASurfaceDomain)
{
    AHandle<MCADUVSurface> plane(new cadtest::PlaneSurface());
    AHandle<MCADUVSurface> cylinder(new cadtest::CylinderSurface());
    MCADUVRectangle r;
    r.SetToPoint(MCADUV(-1, -1));
    r.Extend(MCADUV(20, 2));
    // Copied before the clamp below changes r, so the raw clamp starts from the same oversized
    // rectangle.
    MCADUVRectangle raw(r);
    EXPECT_TRUE(r.ClampToSurface(plane.Get()));
    EXPECT_EQ(r.Limits(0).GetLower(), 0.0);
    EXPECT_EQ(r.Limits(0).GetUpper(), 10.0);
    EXPECT_EQ(r.Limits(1).GetUpper(), 2.0);
    // A second clamp finds nothing left to change and returns false.
    EXPECT_FALSE(r.ClampToSurface(plane.Get()));
    // The raw clamp leaves a closed periodic direction alone.
    MCADUVRectangle around(raw);
    // u goes round the cylinder and keeps its -1, while v is not periodic and is cut at 0.
    EXPECT_TRUE(around.ClampToSurfaceRaw(cylinder.Get()));
    EXPECT_EQ(around.Limits(0).GetLower(), -1.0);
    EXPECT_EQ(around.Limits(1).GetLower(), 0.0);
    // Without a surface the rectangle gets the default unbounded limits.
    around.SetFromSurface(nullptr);
    EXPECT_EQ(around.Limits(0).GetLower(), -1000000.0);
    around.SetFromSurface(plane.Get());
    EXPECT_EQ(around.Length(0), 10.0);
    EXPECT_TRUE(r.IsSmallerThan(around));

    const MCADUVSurfaceLimits& limits = cylinder->GetUVLimits();
    EXPECT_FALSE(limits.IsUnboundedAny());
    EXPECT_TRUE(MCADUVSurfaceLimits().IsUnboundedBoth());
    EXPECT_EQ(limits.GetClosedAxis(), 0);
    EXPECT_EQ(limits.GetPeriodicAxis(), 0);
    MCADUVRectangle beyond;
    beyond.SetToPoint(MCADUV(7, 1));
    beyond.Extend(MCADUV(8, 2));
    // The u range [7, 8] lies past 2 pi, about 6.28, but one period back it fits.
    // ContainsRectangle compares the bounds as they are and refuses it.
    EXPECT_TRUE(limits.Contains(beyond));
    EXPECT_FALSE(limits.ContainsRectangle(beyond));
    MCADUV start, end;
    EXPECT_TRUE(limits.GetBorderSegment(start, end, 3));
    EXPECT_EQ(start, MCADUV(0, 3));
    EXPECT_DOUBLE_EQ(end.x, 2 * cadtest::kPi);
    // 4 is a corner code, and a corner has no segment.
    EXPECT_FALSE(limits.GetBorderSegment(start, end, 4));
    // u wraps to 7 - 2 pi, about 0.72, and v is clamped from 5 to its upper bound 3.
    const MCADUV wrapped = limits.Wrapped(MCADUV(7, 5));
    EXPECT_NEAR(wrapped.x, 7 - 2 * cadtest::kPi, 1e-15);
    EXPECT_EQ(wrapped.y, 3.0);
}

} // namespace
