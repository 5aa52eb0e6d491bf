// Border operations: orientation by nesting, unite, intersect, subtract, clip, points
// inside, regularise and the contour-layer offset.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <ostream>
#include <set>
#include <tuple>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dBorderOperations.h"

using namespace booltest;

namespace {

double Sum(const MIntBorderContour* c)
{
    return c->GetArea();
}

} // namespace

TEST(OrientBorderByNesting, NestedSquaresOfMixedOrientation)
{
    // Four nested squares entered with alternating wrong and right orientations, plus a
    // separate square beside them and one inside the innermost hole's material.
    MIntBorder b;
    AddRing(b, Reversed(Square(0, 0, 100)));   // outer, given counter-clockwise
    AddRing(b, Reversed(Square(10, 10, 80)));  // hole, given counter-clockwise (right)
    AddRing(b, Square(20, 20, 60));            // material, clockwise (right)
    AddRing(b, Square(30, 30, 40));            // hole, given clockwise
    AddRing(b, Reversed(Square(200, 0, 50)));  // separate material, counter-clockwise
    for (MIntBorderContour* c = b.head; c; c = c->next)
        c->outer = 7;
    EXPECT_TRUE(OrientBorderByNesting(b));
    const int expectedOuter[] = {1, 0, 1, 0, 1};
    int i = 0;
    for (const MIntBorderContour* c = b.head; c; c = c->next, ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c->outer, expectedOuter[i]);
        EXPECT_EQ(Sum(c) > 0, expectedOuter[i] == 1);
        EXPECT_EQ(c->pointCount, 4u);
    }
    // A correctly oriented contour keeps its ring untouched.
    EXPECT_EQ(PointsOf(b.head->next->next), Square(20, 20, 60));
}

TEST(OrientBorderByNesting, TouchingAndOverlappingContours)
{
    // Two squares sharing an edge both stay material; a square overlapping another by
    // a sliver is still decided by most of its length.
    MIntBorder b;
    AddRing(b, Square(0, 0, 10));
    AddRing(b, Reversed(Square(10, 0, 10)));
    AddRing(b, Reversed(Square(100, 0, 100)));
    AddRing(b, Square(190, 10, 30)); // mostly outside the big square
    EXPECT_TRUE(OrientBorderByNesting(b));
    for (const MIntBorderContour* c = b.head; c; c = c->next) {
        EXPECT_EQ(c->outer, 1);
        EXPECT_GT(Sum(c), 0);
    }
    MIntBorder empty;
    EXPECT_TRUE(OrientBorderByNesting(empty));
}

TEST(OrientBorderByNesting, OpenContourReversesFromItsSuccessor)
{
    MIntBorder b;
    AddRing(b, Square(0, 0, 100));
    MIntBorderContour* open = AddRing(b, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}, false); // clockwise
    EXPECT_TRUE(OrientBorderByNesting(b));
    EXPECT_EQ(open->outer, 0);
    EXPECT_EQ(PointsOf(open), (std::vector<XY>{{20, 10}, {20, 20}, {10, 20}, {10, 10}}));
}

namespace {

std::vector<std::vector<XY>> Rings(const MIntBorder& b)
{
    std::vector<std::vector<XY>> v;
    for (const MIntBorderContour* c = b.head; c; c = c->next)
        v.push_back(PointsOf(c));
    return v;
}

} // namespace

TEST(BorderOperations, UniteIntersectSubtract)
{
    MIntBorder a, b;
    AddRing(a, Square(0, 0, 100));
    AddRing(b, Square(50, 50, 100));
    {
        MIntBorder out;
        UniteBorders(a, b, out);
        ASSERT_EQ(out.contourCount, 1u);
        EXPECT_EQ(Sorted(PointsOf(out.head)), Sorted({{0, 0}, {0, 100}, {50, 100}, {50, 150}, {150, 150}, {150, 50},
                                                  {100, 50}, {100, 0}}));
        EXPECT_GT(out.head->GetArea(), 0);
        EXPECT_EQ(out.head->outer, 1);
    }
    {
        MIntBorder out;
        IntersectBorders(a, b, out);
        ASSERT_EQ(out.contourCount, 1u);
        EXPECT_EQ(Sorted(PointsOf(out.head)), Sorted(Square(50, 50, 50)));
        MIntBorder empty;
        IntersectBorders(a, empty, out);
        EXPECT_EQ(out.contourCount, 0u);
    }
    {
        MIntBorder out;
        SubtractBorders(a, a, out);
        EXPECT_EQ(out.contourCount, 0u);
        SubtractBorders(a, b, out);
        ASSERT_EQ(out.contourCount, 1u);
        EXPECT_DOUBLE_EQ(out.head->GetArea(), 7500);
    }
    {
        // Counter-clockwise squares enclose negative winding: nothing survives a keep of 0.
        MIntBorder ccw;
        AddRing(ccw, Reversed(Square(0, 0, 100)));
        AddRing(ccw, Reversed(Square(50, 50, 100)));
        UniteBorder(ccw);
        EXPECT_EQ(ccw.contourCount, 0u);
    }
    {
        // The same squares in one border: one outline.
        MIntBorder both;
        AddRing(both, Square(0, 0, 100));
        AddRing(both, Square(50, 50, 100));
        UniteBorder(both);
        ASSERT_EQ(both.contourCount, 1u);
        EXPECT_EQ(both.head->pointCount, 8u);
    }
}

TEST(BorderOperations, SharedEdgeKeepsItsEndsOrStaysTouching)
{
    MIntBorder a, b;
    AddRing(a, Square(0, 0, 100));
    AddRing(b, Square(100, 0, 100));
    {
        const BorderOperationOptions noClean{false, false};
        MIntBorder out;
        UniteBorders(a, b, out, &noClean);
        ASSERT_EQ(out.contourCount, 1u);
        EXPECT_EQ(Sorted(PointsOf(out.head)), Sorted({{0, 0}, {0, 100}, {100, 100}, {200, 100}, {200, 0}, {100, 0}}));
    }
    {
        const BorderOperationOptions touching{true, true};
        MIntBorder out;
        UniteBorders(a, b, out, &touching);
        ASSERT_EQ(out.contourCount, 2u);
        std::set<std::vector<XY>> got;
        for (const auto& r : Rings(out))
            got.insert(Sorted(r));
        EXPECT_EQ(got, (std::set<std::vector<XY>>{Sorted(Square(0, 0, 100)), Sorted(Square(100, 0, 100))}));
    }
}

TEST(BorderOperations, ClipPolylines)
{
    MIntBorder clip;
    AddRing(clip, Square(0, 0, 100));
    {
        MIntBorder lines;
        AddRing(lines, {{-50, 50}, {50, 50}, {150, 50}}, false);
        ClipPolylines(clip, lines, true);
        ASSERT_EQ(lines.contourCount, 1u);
        EXPECT_FALSE(lines.head->closed);
        EXPECT_EQ(PointsOf(lines.head), (std::vector<XY>{{0, 50}, {50, 50}, {100, 50}}));
        EXPECT_EQ(lines.head->head->data, nullptr);
    }
    {
        MIntBorder lines;
        AddRing(lines, {{-50, 50}, {50, 50}, {150, 50}}, false);
        AddRing(lines, {{20, -10}, {20, 200}}, false);
        ClipPolylines(clip, lines, false);
        std::set<std::vector<XY>> got;
        for (const auto& r : Rings(lines))
            got.insert(r);
        EXPECT_EQ(got, (std::set<std::vector<XY>>{{{-50, 50}, {0, 50}},
                                                  {{100, 50}, {150, 50}},
                                                  {{20, -10}, {20, 0}},
                                                  {{20, 100}, {20, 200}}}));
    }
    {
        // A closed polyline wholly inside comes back whole and closed; one crossing the
        // edge is cut into its inner piece.
        MIntBorder lines;
        AddRing(lines, Square(10, 10, 20));
        AddRing(lines, Square(90, 10, 20));
        ClipPolylines(clip, lines, true);
        ASSERT_EQ(lines.contourCount, 2u);
        EXPECT_TRUE(lines.head->closed);
        EXPECT_EQ(Sorted(PointsOf(lines.head)), Sorted(Square(10, 10, 20)));
        EXPECT_FALSE(lines.tail->closed);
        EXPECT_EQ(PointsOf(lines.tail), (std::vector<XY>{{100, 10}, {90, 10}, {90, 30}, {100, 30}}));
    }
    {
        MIntBorder none, lines;
        AddRing(lines, {{0, 0}, {1, 1}}, false);
        ClipPolylines(none, lines, false);
        EXPECT_EQ(lines.contourCount, 1u);
        ClipPolylines(none, lines, true);
        EXPECT_EQ(lines.contourCount, 0u);
    }
}

TEST(BorderOperations, PointsInsideBorder)
{
    MIntBorder border;
    AddRing(border, Square(0, 0, 100));
    AddRing(border, Reversed(Square(40, 40, 20))); // a hole
    const std::vector<CONTOUR_POINT> points = {{50, 10}, {0, 50}, {50, 50}, {200, 50}, {100, 100}, {40, 45}, {-5, -5}};
    std::vector<bool> inside;
    EXPECT_FALSE(PointsInsideBorder(border, points, inside));
    EXPECT_EQ(inside, (std::vector<bool>{true, true, false, false, true, true, false}));
    EXPECT_TRUE(PointsInsideBorder(border, {{10, 10}, {90, 90}, {100, 50}}, inside));
    EXPECT_EQ(inside, (std::vector<bool>{true, true, true}));
    // Many points in any order, boundary coordinates among them, against the exact answer.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int32_t> coord(-20, 120);
    std::vector<CONTOUR_POINT> many(2000);
    for (CONTOUR_POINT& p : many)
        p = {coord(rng) / 10 * 10, coord(rng)};
    PointsInsideBorder(border, many, inside);
    for (size_t i = 0; i < many.size(); ++i) {
        const auto [x, y] = many[i];
        const bool inSquare = x >= 0 && x <= 100 && y >= 0 && y <= 100;
        const bool inHole = x > 40 && x < 60 && y > 40 && y < 60;
        EXPECT_EQ(inside[i], inSquare && !inHole) << x << "," << y;
    }

    MIntBorder empty;
    EXPECT_FALSE(PointsInsideBorder(empty, {{1, 1}}, inside));
    EXPECT_EQ(inside, (std::vector<bool>{false}));
    EXPECT_TRUE(PointsInsideBorder(border, {}, inside));
    EXPECT_TRUE(inside.empty());
}

TEST(BorderOperations, RegulariseAndLayerOffset)
{
    // Two crossing thin triangles cut each other at fractional points; regularised, every
    // point is integer and the outline is one clockwise contour.
    MIntBorder b;
    AddRing(b, {{0, 0}, {3, 10}, {7, 0}});
    AddRing(b, {{0, 5}, {7, 7}, {7, 3}});
    RegulariseBorder(b);
    ASSERT_GE(b.contourCount, 1u);
    for (const MIntBorderContour* c = b.head; c; c = c->next)
        EXPECT_GT(c->GetArea(), 0);

    LIST_CONTOUR list;
    InitListContour(&list);
    CONTOUR* c = AppendContour(&list.contours, 4, true);
    const auto sq = Square(0, 0, 100);
    for (int i = 0; i < 4; ++i)
        c->points[i] = {sq[i].first, sq[i].second};
    c->outer = c->clockwise = 1;
    CONTOUR_LAYER grown;
    InitContourLayer(&grown);
    EXPECT_TRUE(OffsetContourLayer(10, &list.contours, &grown));
    ASSERT_EQ(grown.count, 1);
    std::vector<XY> pts;
    for (int i = 0; i < grown.head->count; ++i)
        pts.push_back({grown.head->points[i].x, grown.head->points[i].y});
    EXPECT_EQ(Sorted(pts), Sorted(Square(-10, -10, 120)));
    EXPECT_EQ(grown.head->outer, 1);
    ClearContourLayer(&grown);
    ClearListContour(&list);
}

namespace {

// A point with its data as a number (0: none).
struct XYData {
    int32_t x, y;
    intptr_t data;
    bool operator<(const XYData& o) const { return std::tie(x, y, data) < std::tie(o.x, o.y, o.data); }
    bool operator==(const XYData& o) const { return x == o.x && y == o.y && data == o.data; }
};
using DataRing = std::vector<XYData>;

void PrintTo(const XYData& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ": " << p.data << ")";
}

// A ring turned to start at its smallest point: rings equal up to their start compare equal.
DataRing Canonical(DataRing r)
{
    if (!r.empty())
        std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
    return r;
}

DataRing CanonicalRingOf(const MIntBorderContour* c)
{
    DataRing r;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        r.push_back({p->x, p->y, reinterpret_cast<intptr_t>(p->data)});
    return Canonical(r);
}

std::set<DataRing> DataRingsOf(const MIntBorder& b)
{
    std::set<DataRing> rings;
    for (const MIntBorderContour* c = b.head; c; c = c->next)
        rings.insert(CanonicalRingOf(c));
    return rings;
}

// Every input point i of every ring carries data 1 + i + 100 * ring.
void NumberedBorder(const std::vector<std::vector<XY>>& rings, MIntBorder& b)
{
    for (size_t r = 0; r < rings.size(); ++r) {
        std::vector<intptr_t> data;
        for (size_t i = 0; i < rings[r].size(); ++i)
            data.push_back(intptr_t(1 + i + 100 * r));
        AddRing(b, rings[r], true, data);
    }
}

} // namespace

TEST(ResolvePolylineSelfIntersections, TableOfLoops)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> input;
        bool clean;
        std::vector<DataRing> expected; // any start, any order
        std::vector<int> outer; // per expected ring, by its canonical order
    };
    const Case cases[] = {
        {"simple clockwise square stays",
         {Square(0, 0, 10)},
         false,
         {{{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}}},
         {1}},
        {"counter-clockwise square keeps its sense",
         {Reversed(Square(0, 0, 10))},
         false,
         {{{0, 0, 4}, {10, 0, 1}, {10, 10, 2}, {0, 10, 3}}},
         {1}},
        // (0,0)-(10,10) crosses (10,0)-(0,10) at (5,5): two lobes, both clockwise (the
        // signed areas cancel, which counts as clockwise); the crossing has no data.
        {"figure eight",
         {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
         false,
         {{{0, 0, 1}, {0, 10, 4}, {5, 5, 0}}, {{5, 5, 0}, {10, 10, 2}, {10, 0, 3}}},
         {1, 1}},
        // A large counter-clockwise lobe and a small clockwise one: both come out
        // counter-clockwise, the sense of most of the loop.
        {"figure eight of unequal lobes",
         {{{0, 0}, {12, 12}, {12, 0}, {0, 24}}},
         false,
         {{{0, 0, 1}, {8, 8, 0}, {0, 24, 4}}, {{8, 8, 0}, {12, 0, 3}, {12, 12, 2}}},
         {1, 1}},
        {"the same reversed",
         {{{0, 24}, {12, 0}, {12, 12}, {0, 0}}},
         false,
         {{{0, 0, 4}, {0, 24, 1}, {8, 8, 0}}, {{8, 8, 0}, {12, 12, 3}, {12, 0, 2}}},
         {1, 1}},
        {"square with a hole",
         {Square(0, 0, 100), Reversed(Square(10, 10, 20))},
         false,
         {{{0, 0, 1}, {0, 100, 2}, {100, 100, 3}, {100, 0, 4}},
          {{10, 10, 104}, {30, 10, 101}, {30, 30, 102}, {10, 30, 103}}},
         {1, 0}},
        {"overlapping squares unite",
         {Square(0, 0, 100), Square(50, 50, 100)},
         false,
         {{{0, 0, 1},
           {0, 100, 2},
           {50, 100, 0},
           {50, 150, 102},
           {150, 150, 103},
           {150, 50, 104},
           {100, 50, 0},
           {100, 0, 4}}},
         {1}},
        // The spike runs there and back: it goes, its foot stays a point of the top edge.
        {"spike kept as a point",
         {{{0, 0}, {0, 1000}, {500, 1000}, {500, 2000}, {500, 1000}, {1000, 1000}, {1000, 0}}},
         false,
         {{{0, 0, 1}, {0, 1000, 2}, {500, 1000, 3}, {1000, 1000, 6}, {1000, 0, 7}}},
         {1}},
        {"spike cleaned away",
         {{{0, 0}, {0, 1000}, {500, 1000}, {500, 2000}, {500, 1000}, {1000, 1000}, {1000, 0}}},
         true,
         {{{0, 0, 1}, {0, 1000, 2}, {1000, 1000, 6}, {1000, 0, 7}}},
         {1}},
        {"collinear point kept",
         {{{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}}},
         false,
         {{{0, 0, 1}, {0, 10, 2}, {5, 10, 3}, {10, 10, 4}, {10, 0, 5}}},
         {1}},
        {"flat loop goes", {{{0, 0}, {10, 0}, {20, 0}}}, false, {}, {}},
        {"no contours", {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIntBorder b;
        NumberedBorder(c.input, b);
        EXPECT_TRUE(ResolvePolylineSelfIntersections(false, c.clean, b));
        std::set<DataRing> expected;
        for (const DataRing& r : c.expected)
            expected.insert(Canonical(r));
        EXPECT_EQ(DataRingsOf(b), expected);
        for (const MIntBorderContour* k = b.head; k; k = k->next) {
            const DataRing r = CanonicalRingOf(k);
            const auto at = std::find_if(c.expected.begin(), c.expected.end(),
                                         [&](const DataRing& e) { return Canonical(e) == r; });
            if (at != c.expected.end())
                EXPECT_EQ(k->outer, c.outer[size_t(at - c.expected.begin())]);
        }
    }
}

TEST(ResolvePolylineSelfIntersections, CrossingsOffTheLatticeAndStars)
{
    // (0,0)-(11,11) crosses (11,0)-(0,11) at (5.5, 5.5): the crossing is rounded onto the
    // lattice, the two lobes stay apart and their corners keep their data.
    {
        MIntBorder b;
        NumberedBorder({{{0, 0}, {11, 11}, {11, 0}, {0, 11}}}, b);
        EXPECT_TRUE(ResolvePolylineSelfIntersections(false, false, b));
        ASSERT_EQ(b.contourCount, 2u);
        std::set<intptr_t> data;
        for (const MIntBorderContour* c = b.head; c; c = c->next) {
            EXPECT_GT(c->GetArea(), 25);
            EXPECT_LT(c->GetArea(), 36);
            for (const XYData& p : CanonicalRingOf(c))
                data.insert(p.data);
        }
        EXPECT_EQ(data, (std::set<intptr_t>{0, 1, 2, 3, 4}));
    }
    // A star {n/k} winds k times around its middle: its outline has the n tips (with
    // their data) and the n inner crossings (without), and crosses itself nowhere.
    struct Star {
        int n, k;
        bool reversed;
    };
    for (const Star s : {Star{5, 2, false}, Star{5, 2, true}, Star{7, 3, false}, Star{2001, 2, false}}) {
        SCOPED_TRACE(testing::Message() << s.n << "/" << s.k << (s.reversed ? " reversed" : ""));
        std::vector<XY> tips;
        for (int i = 0; i < s.n; ++i) {
            const double a = -2 * 3.14159265358979323846 * double(i * s.k % s.n) / s.n;
            tips.push_back({int32_t(std::lround(1e6 * std::cos(a))), int32_t(std::lround(1e6 * std::sin(a)))});
        }
        if (s.reversed)
            tips = Reversed(tips);
        MIntBorder b;
        NumberedBorder({tips}, b);
        const bool clockwise = b.GetArea() > 0;
        EXPECT_TRUE(ResolvePolylineSelfIntersections(false, false, b));
        ASSERT_EQ(b.contourCount, 1u);
        EXPECT_EQ(b.head->pointCount, uint32_t(2 * s.n));
        EXPECT_EQ(b.head->GetArea() > 0, clockwise);
        EXPECT_EQ(b.head->outer, 1);
        std::set<intptr_t> data;
        for (const XYData& p : CanonicalRingOf(b.head))
            if (p.data != 0)
                data.insert(p.data);
        EXPECT_EQ(data.size(), size_t(s.n));
        M2dBoolean check;
        check.AddBorder(false, b, false, false);
        EXPECT_EQ(check.CountCrossings(), 0u);
    }
    // A square walked around twice is one square.
    {
        MIntBorder b;
        std::vector<XY> twice = Square(0, 0, 10);
        const std::vector<XY> once = twice;
        twice.insert(twice.end(), once.begin(), once.end());
        NumberedBorder({twice}, b);
        EXPECT_TRUE(ResolvePolylineSelfIntersections(false, false, b));
        ASSERT_EQ(b.contourCount, 1u);
        EXPECT_EQ(Sorted(PointsOf(b.head)), Sorted(once));
    }
}
