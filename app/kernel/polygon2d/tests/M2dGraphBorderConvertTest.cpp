// Graph-to-border conversion and the boolean that carries a value per point.
#include <gtest/gtest.h>
#include <algorithm>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"

using namespace booltest;

namespace {

using IntConvert = M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractTargetBorderLongVoid>;

// Returns the data pointers as integers, in contour order, so the tests can pair index i here with
// index i of PointsOf. The point count ends the walk, which therefore does not depend on what Next
// gives after the last point.
std::vector<intptr_t> DataOf(const MIntBorderContour* c)
{
    std::vector<intptr_t> v;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        v.push_back(reinterpret_cast<intptr_t>(p->data));
    return v;
}

// Convert's first argument picks a winding and its last decides whether the target is emptied
// beforehand. A single square has no lines of winding 3, so the first two calls add nothing and
// their counts show the effect of the clearing flag alone.
TEST(M2dGraphBorderConvert, NothingOfTheWindingStillClearsTheTarget)
{
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, Square(0, 0, 10));
    b.AddBorder(false, in, false, false);
    b.Run(0, M2dBoolean::NO_WINDING);
    MIntBorder out;
    AddRing(out, Square(50, 50, 5));
    IntConvert c({b}, {out});
    c.Convert(3, true, false, false);
    EXPECT_EQ(out.contourCount, 1u); // kept without clearing
    c.Convert(3, true, false, true);
    EXPECT_EQ(out.contourCount, 0u);
    // The target is empty by now, so the one contour must come from this call: Run left the
    // square's boundary at winding 0, and the four corners come back without extra points.
    c.Convert(0, true, false, true);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_TRUE(out.head->closed);
    EXPECT_TRUE(out.head->outer);
    EXPECT_EQ(PointsOf(out.head).size(), 4u);
}

// The two squares share only the point (10, 10), where four lines meet. A walk that took the wrong
// line there would run from one square into the other and give one contour of eight points, so the
// test wants three contours of four points.
TEST(M2dGraphBorderConvert, CornerTouchingSquaresComeOutSeparately)
{
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, Square(0, 0, 10));
    AddRing(in, Square(10, 10, 10));
    // A hole: counter-clockwise inside the first square.
    AddRing(in, {{2, 2}, {4, 2}, {4, 4}, {2, 4}});
    b.AddBorder(false, in, false, true);
    b.Run(0, M2dBoolean::NO_WINDING);
    MIntBorder out;
    b.ExtractBorder(out);
    ASSERT_EQ(out.contourCount, 3u);
    int outer = 0;
    for (auto* c = out.head; c; c = c->next) {
        EXPECT_EQ(c->pointCount, 4u);
        // The outer flag has to agree with the direction of the chain: positive area for the two
        // squares, negative for the hole, which was entered the other way round.
        EXPECT_EQ(c->outer != 0, c->GetArea() > 0);
        outer += c->outer;
    }
    EXPECT_EQ(outer, 2);

    // The same into a plain contour layer: outer and clockwise both set from the chain.
    CONTOUR_LAYER layer;
    // The layer is a plain struct, so it must be set up before the converter appends to it and
    // emptied by hand with ClearContourLayer at the end.
    InitContourLayer(&layer);
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, M2dGraphExtractContourLayer> toLayer({b}, {&layer});
    toLayer.Convert(M2dBoolean::NO_WINDING, true, false, true);
    ASSERT_EQ(layer.count, 3);
    for (CONTOUR* c = layer.head; c; c = c->next) {
        EXPECT_EQ(c->count, 4);
        EXPECT_EQ(c->closed, 1);
        EXPECT_EQ(c->outer, c->clockwise);
        // IsClockwise works the direction out from the points again, so the stored flag is
        // compared with the geometry and not just with the outer flag set beside it.
        EXPECT_EQ(c->clockwise, IsClockwise(c) ? 1 : 0);
    }
    ClearContourLayer(&layer);
}

TEST(M2dGraphBorderConvert, OpenChainsAndPayloads)
{
    // An open polyline of three lines with payloads 11, 12, 13 on its points.
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, {{0, 0}, {10, 0}, {10, 10}, {20, 10}}, false, {11, 12, 13, 14});
    // A payload sits on a line, which takes it from the point it starts at. Four open points make
    // three lines, so 14 on the last point has no line to ride on, and the extracted data ends in
    // 0.
    b.AddBorder(false, in, false, false);
    ASSERT_EQ(b.lines.count, 3u);
    MIntBorder out;
    IntConvert c({b}, {out});
    // The second argument admits open chains. With false the polyline is left out altogether,
    // although its lines have the requested winding, as the next call shows.
    c.Convert(0, false, false, true);
    EXPECT_EQ(out.contourCount, 0u);
    c.Convert(0, true, false, true);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_FALSE(out.head->closed);
    EXPECT_EQ(PointsOf(out.head), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
    EXPECT_EQ(DataOf(out.head), (std::vector<intptr_t>{11, 12, 13, 0}));

    // Started from a middle line, the backward walk finds the beginning.
    M2dBoolean m;
    MIntBorder mid;
    // The second half of the polyline is entered before the first, so the line list begins with
    // (10, 0) to (10, 10). Extraction starting there must step back to (0, 0), or the result would
    // lack its first point or fall into two contours.
    AddRing(mid, {{10, 0}, {10, 10}}, false, {5});
    AddRing(mid, {{0, 0}, {10, 0}}, false, {4});
    m.AddBorder(false, mid, false, false);
    IntConvert cm({m}, {out});
    cm.Convert(0, true, false, true);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_EQ(PointsOf(out.head), (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}}));

    // Two polylines meeting at a point: one chain, or two when payloads must match.
    M2dBoolean p;
    MIntBorder two;
    AddRing(two, {{0, 0}, {10, 0}}, false, {5, 5});
    AddRing(two, {{10, 0}, {20, 5}}, false, {7, 7});
    p.AddBorder(false, two, false, false);
    p.SortLinesAtPoints();
    // With false, differing payloads do not matter and the chain runs on through (10, 0). With
    // true, the change from 5 to 7 at that point ends it. The counts 1 and then 2 also show that
    // each call replaces what out held before.
    p.ExtractPolylines(out, false);
    EXPECT_EQ(out.contourCount, 1u);
    p.ExtractPolylines(out, true);
    EXPECT_EQ(out.contourCount, 2u);
    // Payloads below 2 never stop a chain.
    M2dBoolean q;
    MIntBorder low;
    AddRing(low, {{0, 0}, {10, 0}}, false, {1, 1});
    AddRing(low, {{10, 0}, {20, 5}}, false, {7, 7});
    q.AddBorder(false, low, false, false);
    // Payloads 1 and 7 differ just as 5 and 7 did, yet the chain goes on through (10, 0), since 1
    // is too low to count as a mismatch.
    q.ExtractPolylines(out, true);
    EXPECT_EQ(out.contourCount, 1u);
}

TEST(M2dGraphBorderConvert, DoubleBordersKeepExactCrossings)
{
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, {{0, 0}, {0, 10}, {3, 10}, {3, 0}});
    AddRing(in, {{-5, 3}, {-5, 4}, {10, 4}, {10, 3}});
    // A triangle whose slanted edge crosses the first rectangle at a fraction.
    AddRing(in, {{1, -7}, {2, 20}, {2, -7}});
    b.AddBorder(false, in, false, false);
    b.Run(0, M2dBoolean::NO_WINDING);
    MDoubleBorder out;
    // The three shapes overlap, so their union is one outer contour. Its corners include crossings
    // at fractions of a unit, which the double border has to carry without rounding them to whole
    // coordinates.
    b.ExtractDoubleBorder(0, out);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_TRUE(out.head->outer);
    bool fractional = false;
    for (auto* c = out.head; c; c = c->next) {
        const MDoubleBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MDoubleBorderContour::Next(p))
            fractional |= p->x != std::floor(p->x) || p->y != std::floor(p->y);
    }
    EXPECT_TRUE(fractional);
    // The slanted edge x = 1 + (y + 7) / 27 meets y = 10 at 1 + 17/27.
    bool found = false;
    // The points form a ring with no null at its end, so the loop stops either at a match or on
    // coming back to the head. The y value is compared exactly because 10 is a whole number; x =
    // 1.6296... needs a tolerance.
    for (const MDoubleBorderPoint* p = out.head->head; !found;) {
        found = std::abs(p->x - (1 + 17.0 / 27)) < 1e-12 && p->y == 10;
        p = MDoubleBorderContour::Next(p);
        if (p == out.head->head)
            break;
    }
    EXPECT_TRUE(found);
}

// ---- values per point ----

using ZConvert =
    M2dGraphBorderConvert<M2dGraphBorderExtractSource2dBoolWithZInfo, M2dGraphExtractTargetBorderLongVoid>;

// Enters a border and, as the offsetter does, each point's data as a value.
void AddWithValues(M2dBooleanWithZInfo& z, const MIntBorder& border)
{
    // The border goes in first and the values second. AddPoint then finds the existing point at
    // the same position instead of making another, so corners shared by two contours gather the
    // values of both on one point.
    z.AddBorder(false, border, false, true);
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            z.AppendZ(z.AddPoint(p->x, p->y), int32_t(reinterpret_cast<intptr_t>(p->data)));
    }
}

std::vector<int32_t> Values(M2dBooleanWithZInfo& z, const M2dGraphPoint* p)
{
    const auto& info = z.ZList(p);
    return std::vector<int32_t>(info.values, info.values + info.count);
}

TEST(M2dBooleanWithZInfo, CutPointsInterpolateAlongTheirLine)
{
    struct Case {
        std::vector<int32_t> from, to, cut;
    };
    // The cut lies at 1/4 of the line. For {0, 8} the first value counts, not the mean: 0 + 100/4
    // = 25, where the mean 4 would give 28. An end without values leaves the cut without any. From
    // -7 to -8 the exact -7.25 becomes -7. In the last case the difference, -4294967294, does not
    // fit 32 bits, so it must be formed in a wider type.
    const Case cases[] = {{{0}, {100}, {25}}, {{100}, {0}, {75}}, {{0, 8}, {100}, {25}},
                          {{}, {100}, {}},    {{-7}, {-8}, {-7}}, {{2147483647}, {-2147483647}, {1073741824}}};
    for (const Case& c : cases) {
        M2dBooleanWithZInfo z;
        M2dGraphPoint* a = z.AddPoint(0, 0);
        M2dGraphPoint* b = z.AddPoint(8, 4);
        for (int32_t v : c.from)
            z.AppendZ(a, v);
        for (int32_t v : c.to)
            z.AppendZ(b, v);
        // AddLine takes the end point first, so this line runs from a to b. That matters because t
        // / d is measured from the start: 1/4 of the way from (0, 0) to (8, 4) is (2, 1).
        M2dGraphLine* l = z.AddLine(b, a, false);
        M2dGraphIntersection r;
        r.line = l;
        r.t = 1;
        r.d = 4;
        M2dGraphPoint* cut = z.AddIntersectionPoint(r);
        EXPECT_EQ(cut, z.AddPoint(2, 1));
        EXPECT_EQ(Values(z, cut), c.cut);
    }
    // An existing point collects more values.
    M2dBooleanWithZInfo z;
    M2dGraphPoint* a = z.AddPoint(0, 0);
    M2dGraphPoint* b = z.AddPoint(8, 0);
    z.AppendZ(a, 0);
    z.AppendZ(b, 80);
    z.AppendZ(z.AddPoint(4, 0), 1);
    M2dGraphIntersection r;
    r.line = z.AddLine(b, a, false);
    r.t = 1;
    r.d = 2;
    // The cut falls on (4, 0), which already holds 1. The interpolated 0 + 80/2 = 40 is appended
    // behind it and does not replace it.
    EXPECT_EQ(Values(z, z.AddIntersectionPoint(r)), (std::vector<int32_t>{1, 40}));
}

TEST(M2dBooleanWithZInfo, SubdivisionHalvesValuesAndKeepsPiecesShort)
{
    M2dBooleanWithZInfo z;
    M2dGraphPoint* a = z.AddPoint(0, 0);
    M2dGraphPoint* b = z.AddPoint(120000, 0);
    z.AppendZ(a, 0);
    z.AppendZ(b, 10);
    M2dGraphLine* l = z.AddLine(b, a, false);
    l->payload = reinterpret_cast<void*>(intptr_t(9));
    l->flags |= 0x04;
    // A diagonal within 50000 on each axis but longer than that.
    z.AddLine(z.AddPoint(50000, 250000), z.AddPoint(0, 200000), false);
    // Halving 120000 gives 60000, still above the limit, so both halves are cut again into four
    // pieces of 30000. Values are halved with the line and lose their fraction: 5 in the middle,
    // then 2.5 gives 2 and 7.5 gives 7.
    z.SubdivideLongLines(50000);
    EXPECT_EQ(Values(z, z.AddPoint(60000, 0)), std::vector<int32_t>{5});
    EXPECT_EQ(Values(z, z.AddPoint(30000, 0)), std::vector<int32_t>{2});
    EXPECT_EQ(Values(z, z.AddPoint(90000, 0)), std::vector<int32_t>{7});
    EXPECT_TRUE(Values(z, z.AddPoint(25000, 225000)).empty());
    uint32_t onAxis = 0;
    for (M2dGraphLine* p : LinesOf(z)) {
        const double dx = p->end->x - p->start->x, dy = p->end->y - p->start->y;
        // The true length is measured, not the extent on one axis: the diagonal spans 50000 in x
        // and in y but is about 70711 long, so it has to be cut as well.
        EXPECT_LE(std::sqrt(dx * dx + dy * dy), 50000.0);
        // The diagonal stays at y of 200000 and above, so this picks out the pieces of the first
        // line. Each must have inherited its payload and flag bits.
        if (p->start->y == 0) {
            ++onAxis;
            EXPECT_EQ(p->payload, reinterpret_cast<void*>(intptr_t(9)));
            EXPECT_EQ(p->flags & 0x0C, 0x04);
        }
    }
    EXPECT_EQ(onAxis, 4u);
}

TEST(M2dBooleanWithZInfo, ExtractionGivesEachPointItsMean)
{
    // A square with 10, 20, 30, 40 comes out with the same values on the same corners.
    {
        M2dBooleanWithZInfo z;
        MIntBorder in;
        AddRing(in, Square(0, 0, 100), true, {10, 20, 30, 40});
        AddWithValues(z, in);
        z.Run(0, M2dBoolean::NO_WINDING);
        MIntBorder out;
        z.ExtractBorder(out);
        ASSERT_EQ(out.contourCount, 1u);
        const auto pts = PointsOf(out.head);
        const auto data = DataOf(out.head);
        const std::vector<XY> corners = Square(0, 0, 100);
        for (size_t i = 0; i < pts.size(); ++i) {
            // Extraction may begin at another corner than the input did, so the corner is looked
            // up by position. Corner k was entered with 10 * (k + 1); a position that is not a
            // corner gives k = 4 and fails the next check.
            const size_t k = size_t(std::find(corners.begin(), corners.end(), pts[i]) - corners.begin());
            ASSERT_LT(k, 4u);
            EXPECT_EQ(data[i], intptr_t(10 * (k + 1)));
        }
    }
    // Two triangles sharing a vertex with 10 and 30 give it 20; cut points interpolate.
    {
        M2dBooleanWithZInfo z;
        MIntBorder in;
        AddRing(in, {{0, 0}, {0, 100}, {100, 100}}, true, {0, 0, 10});
        AddRing(in, {{100, 100}, {100, 200}, {200, 200}}, true, {30, 0, 0});
        AddWithValues(z, in);
        z.Run(0, M2dBoolean::NO_WINDING);
        MIntBorder out;
        ZConvert c({z}, {out});
        c.Convert(M2dBoolean::NO_WINDING, false, false, true);
        EXPECT_EQ(out.contourCount, 2u);
        int seen = 0;
        // Both triangles pass through (100, 100), and each contour must show the mean (10 + 30) /
        // 2 = 20 there. The counter makes sure the vertex was met twice, since the inner check
        // would pass unnoticed if it were absent.
        for (auto* k = out.head; k; k = k->next) {
            const auto pts = PointsOf(k);
            const auto data = DataOf(k);
            for (size_t i = 0; i < pts.size(); ++i)
                if (pts[i] == XY{100, 100}) {
                    EXPECT_EQ(data[i], 20);
                    ++seen;
                }
        }
        EXPECT_EQ(seen, 2);
    }
    // A point without values gets 0.
    {
        M2dBooleanWithZInfo z;
        MIntBorder in;
        AddRing(in, Square(0, 0, 10));
        z.AddBorder(false, in, false, false);
        z.Run(0, M2dBoolean::NO_WINDING);
        MIntBorder out;
        z.ExtractBorder(out);
        ASSERT_EQ(out.contourCount, 1u);
        EXPECT_EQ(DataOf(out.head), (std::vector<intptr_t>{0, 0, 0, 0}));
    }
}

TEST(M2dBooleanWithZInfo, ValuesFollowReusedIdsAndStopAtTheirLimit)
{
    M2dBooleanWithZInfo z;
    M2dGraphPoint* p = z.AddPoint(1, 1);
    // The count stops at 65535, the largest 16-bit value. Had it wrapped, 70000 appends would
    // leave 4464. The mean stays 1, so values past the limit do not distort it.
    for (int i = 0; i < 70000; ++i)
        z.AppendZ(p, 1);
    EXPECT_EQ(z.ZList(p).count, 65535);
    EXPECT_EQ(z.ZList(p).Mean(), 1);
    z.Clear();
    M2dGraphPoint* again = z.AddPoint(2, 2);
    // The new point can receive the id of the one just cleared. Its list must start empty, or the
    // old point's 65535 values would count towards its mean.
    EXPECT_EQ(z.ZList(again).count, 0);
    // Copies own their arrays.
    z.AppendZ(again, 5);
    M2dBooleanWithZInfo::MZInfo copy = z.ZList(again);
    z.AppendZ(again, 6);
    EXPECT_EQ(copy.count, 1);
    EXPECT_EQ(copy.values[0], 5);
    // The list now holds 5 and 6, and the mean 5.5 loses its fraction.
    EXPECT_EQ(z.ZList(again).Mean(), 5);
}

} // namespace
