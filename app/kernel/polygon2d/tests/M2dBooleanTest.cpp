// The exact 2D boolean: cuts, windings (checked against exact rational arithmetic), the
// ordering at points and along rays, the merges, the lattice snap and crossing counts.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"

using namespace booltest;

namespace {

using Segment = std::pair<XY, XY>;

// Lines of lattice end points as (start, end) pairs.
std::multiset<Segment> Segments(M2dGraph& g)
{
    std::multiset<Segment> s;
    for (M2dGraphLine* l : LinesOf(g)) {
        EXPECT_TRUE(l->start->IsLattice() && l->end->IsLattice());
        s.insert({{l->start->x, l->start->y}, {l->end->x, l->end->y}});
    }
    return s;
}

M2dGraphLine* Line(M2dGraph& g, XY from, XY to, bool marked = false)
{
    return g.AddLine(g.AddPoint(to.first, to.second), g.AddPoint(from.first, from.second), marked);
}

TEST(M2dBoolean, CutsAtCrossingsTouchesAndInnerOverlapEnds)
{
    struct Case {
        const char* name;
        std::vector<Segment> in;
        std::multiset<Segment> out;
    };
    const std::vector<Case> cases = {
        {"T-junction", {{{0, 0}, {10, 0}}, {{5, 5}, {5, 0}}},
         {{{0, 0}, {5, 0}}, {{5, 0}, {10, 0}}, {{5, 5}, {5, 0}}}},
        {"collinear overlap", {{{0, 0}, {10, 0}}, {{4, 0}, {14, 0}}},
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}, {{4, 0}, {10, 0}}, {{10, 0}, {14, 0}}}},
        {"contained", {{{0, 0}, {10, 0}}, {{8, 0}, {2, 0}}},
         {{{0, 0}, {2, 0}}, {{2, 0}, {8, 0}}, {{8, 0}, {10, 0}}, {{8, 0}, {2, 0}}}},
        {"shared end", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}},
        {"cross", {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}},
         {{{0, 0}, {5, 5}}, {{5, 5}, {10, 10}}, {{0, 10}, {5, 5}}, {{5, 5}, {10, 0}}}},
        {"parallel", {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}}, {{{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}}},
        {"apart", {{{0, 0}, {10, 10}}, {{20, 0}, {11, 9}}}, {{{0, 0}, {10, 10}}, {{20, 0}, {11, 9}}}},
    };
    for (const Case& c : cases) {
        M2dBoolean b;
        for (const Segment& s : c.in)
            Line(b, s.first, s.second);
        b.FindIntersections();
        EXPECT_EQ(Segments(b), c.out) << c.name;
        for (M2dGraphLine* l : LinesOf(b)) {
            EXPECT_EQ(l->intersections, nullptr);
            if (l->parent != l) {
                EXPECT_EQ(l->serial, l->parent->serial) << c.name;
            }
        }
    }
    // Two marked lines do not cut each other unless touching contours are kept.
    for (bool touching : {false, true}) {
        M2dBoolean b;
        b.keepTouching = touching;
        Line(b, {0, 0}, {10, 10}, true);
        Line(b, {0, 10}, {10, 0}, true);
        EXPECT_EQ(b.FindIntersections(), touching);
        EXPECT_EQ(b.lines.count, touching ? 4u : 2u);
    }
}

// Lines spanning most of the coordinate range: their products pass 64 bits, so the test
// must take the wide arithmetic. Nearly parallel lines make the products large and their
// differences small, where a wrapped product would show.
TEST(M2dBoolean, SegmentTestIsExactForLinesAcrossTheWholeRange)
{
    struct Case {
        const char* name;
        Segment p, q;
        int cuts; // 2: both cut at their middles
    };
    const std::vector<Case> cases = {
        {"cross at the middle", {{-2000000000, -2000000000}, {2000000000, 2000000000}},
         {{-2000000000, -1999999998}, {2000000000, 1999999998}}, 2},
        {"miss beyond the ends", {{-2000000000, -2000000000}, {2000000000, 2000000000}},
         {{-2000000000, -1999999990}, {2000000000, 2000000002}}, 0},
        {"short line against a long one", {{-2000000000, 0}, {2000000000, 0}}, {{0, -3}, {0, 3}}, 2},
    };
    for (const Case& c : cases) {
        M2dBoolean b;
        M2dGraphLine* p = Line(b, c.p.first, c.p.second);
        M2dGraphLine* q = Line(b, c.q.first, c.q.second);
        M2dGraphIntersection cuts[2];
        bool crossing = false;
        ASSERT_EQ(TestGraphSegments(p, q, cuts, &crossing), c.cuts) << c.name;
        EXPECT_EQ(crossing, c.cuts == 2) << c.name;
        for (int k = 0; k < c.cuts; ++k) {
            EXPECT_EQ(cuts[k].line, k == 0 ? p : q) << c.name;
            EXPECT_GT(cuts[k].d, 0) << c.name;
            EXPECT_EQ(2 * cuts[k].t, cuts[k].d) << c.name;
        }
    }
}

TEST(M2dBoolean, OverlappingSquaresGiveUnionAndOverlapOutlines)
{
    const std::multiset<Segment> unionOutline = {{{0, 0}, {0, 10}},   {{0, 10}, {5, 10}},   {{5, 10}, {5, 15}},
                                                 {{5, 15}, {15, 15}}, {{15, 15}, {15, 5}}, {{15, 5}, {10, 5}},
                                                 {{10, 5}, {10, 0}},  {{10, 0}, {0, 0}}};
    const std::multiset<Segment> overlap = {{{5, 5}, {5, 10}}, {{5, 10}, {10, 10}}, {{10, 10}, {10, 5}}, {{10, 5}, {5, 5}}};
    for (bool ranges : {false, true}) {
        for (int16_t keep : {0, 1}) {
            M2dBoolean b;
            MIntBorder in;
            AddRing(in, Square(0, 0, 10));
            AddRing(in, Square(5, 5, 10));
            b.AddBorder(false, in, false, ranges);
            b.Run(keep, M2dBoolean::NO_WINDING);
            EXPECT_EQ(Segments(b), keep == 0 ? unionOutline : overlap);
            for (M2dGraphLine* l : LinesOf(b))
                EXPECT_EQ(l->winding, keep);
            MIntBorder out;
            b.ExtractBorder(out);
            ASSERT_EQ(out.contourCount, 1u);
            EXPECT_EQ(out.head->pointCount, keep == 0 ? 8u : 4u);
            EXPECT_TRUE(out.head->outer);
        }
    }
}

TEST(M2dBoolean, FarApartContoursAreBridgedAndTheBridgesRemoved)
{
    for (bool ranges : {false, true}) {
        M2dBoolean b;
        MIntBorder in;
        AddRing(in, Square(0, 0, 10));
        AddRing(in, Square(300000, 200000, 10));
        AddRing(in, Square(150000, -90000, 1000));
        b.AddBorder(false, in, false, ranges);
        b.FindIntersections();
        uint32_t bridges = 0;
        for (M2dGraphLine* l : LinesOf(b))
            bridges += (l->flags & M2dGraphLine::BRIDGE) ? 1 : 0;
        EXPECT_EQ(bridges > 0, ranges);
        b.MergeOppositeLines(ranges);
        b.ComputeWindings();
        b.KeepWinding(0, M2dBoolean::NO_WINDING);
        b.MergeCollinearAtDegreeTwo();
        EXPECT_EQ(b.lines.count, 12u);
        for (M2dGraphLine* l : LinesOf(b)) {
            EXPECT_EQ(l->flags & M2dGraphLine::BRIDGE, 0);
            EXPECT_EQ(l->winding, 0);
        }
        MIntBorder out;
        b.ExtractBorder(out);
        EXPECT_EQ(out.contourCount, 3u);
        for (auto* c = out.head; c; c = c->next)
            EXPECT_EQ(c->pointCount, 4u);
    }
}

// Random self-intersecting polygons: every cut point is an exact crossing of two input
// edges, and every line's winding is the winding number just left of it.
TEST(M2dBoolean, RandomPolygonsMatchExactRationalCutsAndWindings)
{
    std::mt19937 rng(48);
    for (int round = 0; round < 12; ++round) {
        const bool ranges = round % 2 == 1;
        std::vector<std::vector<XY>> rings = {RandomPolygon(rng, 9, 0, 0, 1000),
                                              RandomPolygon(rng, 7, 500, 300, 800),
                                              RandomPolygon(rng, 5, 5000, round * 100, 300)};
        if (round % 3 == 0) // a contour entirely inside another one's area
            rings.push_back(RandomPolygon(rng, 4, 400, 400, 50));
        MIntBorder in;
        for (const auto& r : rings)
            AddRing(in, r);
        M2dBoolean b;
        b.AddBorder(false, in, false, ranges);
        b.FindIntersections();
        b.MergeOppositeLines(ranges);
        b.ComputeWindings();
        // Where bridges crossed edges only two pieces of one line are left.
        b.MergeCollinearAtDegreeTwo();

        const std::vector<Edge> edges = EdgesOf(rings);
        std::set<QPoint> vertices;
        for (const auto& r : rings)
            for (const XY& p : r)
                vertices.insert({Q(p.first), Q(p.second)});
        std::set<QPoint> expected;
        for (const QPoint& p : ExpectedCuts(edges))
            if (!vertices.count(p))
                expected.insert(p);
        std::set<QPoint> cuts;
        for (auto* n = b.points.head; n; n = n->next) {
            const QPoint p = ExactOf(n->value);
            if (n->value.lineCount > 0 && !vertices.count(p))
                cuts.insert(p);
        }
        std::vector<QPoint> missing, extra;
        std::set_difference(expected.begin(), expected.end(), cuts.begin(), cuts.end(), std::back_inserter(missing));
        std::set_difference(cuts.begin(), cuts.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << "round " << round << ": " << missing.size() << " missing, e.g. "
            << (missing.empty() ? 0.0 : double(missing[0].x)) << "," << (missing.empty() ? 0.0 : double(missing[0].y))
            << "; " << extra.size() << " extra, e.g. " << (extra.empty() ? 0.0 : double(extra[0].x)) << ","
            << (extra.empty() ? 0.0 : double(extra[0].y));

        std::map<std::pair<const void*, const void*>, int> twins;
        for (M2dGraphLine* l : LinesOf(b))
            ++twins[{l->start, l->end}];
        for (M2dGraphLine* l : LinesOf(b)) {
            EXPECT_EQ(l->flags & M2dGraphLine::BRIDGE, 0);
            EXPECT_TRUE(l->state & M2dGraphLine::WINDING_KNOWN);
            if (twins[{l->start, l->end}] > 1)
                continue; // zero-width regions between equal lines go by convention
            EXPECT_EQ(l->winding, WindingAt(BesideLeft(*l), edges)) << "round " << round;
        }
        // The kept lines of a run are exactly those of the winding asked for.
        std::multiset<int> windings;
        for (M2dGraphLine* l : LinesOf(b))
            windings.insert(l->winding);
        b.KeepWinding(1, M2dBoolean::NO_WINDING);
        EXPECT_EQ(b.lines.count, windings.count(1));
    }
}

// A winding pass gives the same windings however many passes came before it (the passes
// mark points without clearing them all first), also at points that held no line for many
// passes and hold lines again.
TEST(M2dBoolean, RepeatedWindingPassesGiveTheSameWindings)
{
    std::mt19937 rng(4850);
    const std::vector<std::vector<XY>> rings = {RandomPolygon(rng, 9, 0, 0, 1000), RandomPolygon(rng, 6, 300, 200, 700)};
    const std::vector<XY> far = Square(9000, 9000, 50);
    MIntBorder in, apart;
    for (const auto& r : rings)
        AddRing(in, r);
    AddRing(apart, far);
    for (int idle = 58; idle <= 70; ++idle) {
        M2dBoolean b;
        // No ranges: the far square is a part of its own, classified by a ray.
        b.AddBorder(false, in, false, false);
        b.AddBorder(false, apart, false, false);
        b.FindIntersections();
        b.MergeOppositeLines(false);
        b.ComputeWindings();
        std::map<std::pair<const void*, const void*>, int16_t> first;
        for (M2dGraphLine* l : LinesOf(b))
            first[{l->start, l->end}] = l->winding;
        ASSERT_GT(first.size(), 20u);
        const auto check = [&](int pass) {
            for (M2dGraphLine* l : LinesOf(b)) {
                ASSERT_TRUE(l->state & M2dGraphLine::WINDING_KNOWN) << "pass " << pass;
                ASSERT_EQ(l->winding, first.at({l->start, l->end})) << "pass " << pass;
                l->winding = 99;
            }
        };
        // The square's lines go, its points stay idle; then the lines come back.
        std::vector<std::pair<M2dGraphPoint*, M2dGraphPoint*>> square;
        for (M2dGraphLine* l : LinesOf(b))
            if (l->start->x >= 9000) {
                square.push_back({l->start, l->end});
                b.DeleteLine(l);
            }
        ASSERT_EQ(square.size(), 4u);
        for (int pass = 0; pass < idle; ++pass) {
            b.ComputeWindings();
            check(pass);
        }
        for (const auto& [from, to] : square)
            b.AddLine(to, from, false);
        b.ComputeWindings();
        check(idle);
    }
}

// Marked segments without bridges: each is a part of its own, whose windings come from a
// ray (vertical, or horizontal for a vertical segment) crossing the other parts.
TEST(M2dBoolean, UnbridgedMarkedSegmentsTakeTheWindingOfTheRegionTheyCross)
{
    std::mt19937 rng(4848);
    std::uniform_int_distribution<int32_t> pos(-200, 1400), len(1, 600);
    for (int round = 0; round < 8; ++round) {
        const std::vector<std::vector<XY>> rings = {RandomPolygon(rng, 9, 0, 0, 1000),
                                                    RandomPolygon(rng, 6, 300, 200, 700)};
        MIntBorder region, segments;
        for (const auto& r : rings)
            AddRing(region, r);
        for (int k = 0; k < 30; ++k) {
            const int32_t x = pos(rng), y = pos(rng), l = len(rng);
            const XY to = k % 3 == 0 ? XY{x, y + l} : k % 3 == 1 ? XY{x + l, y} : XY{x + l, y - len(rng)};
            AddRing(segments, {{x, y}, to}, false);
        }
        M2dBoolean b;
        b.AddBorder(true, segments, false, false);
        b.AddBorder(false, region, false, false);
        b.FindIntersections();
        b.MergeOppositeLines(false);
        b.ComputeWindings();

        const std::vector<Edge> edges = EdgesOf(rings);
        std::map<std::pair<const void*, const void*>, int> twins;
        for (M2dGraphLine* l : LinesOf(b))
            ++twins[{std::min<const void*>(l->start, l->end), std::max<const void*>(l->start, l->end)}];
        for (M2dGraphLine* l : LinesOf(b)) {
            ASSERT_TRUE(l->state & M2dGraphLine::WINDING_KNOWN);
            if (twins[{std::min<const void*>(l->start, l->end), std::max<const void*>(l->start, l->end)}] > 1)
                continue;
            EXPECT_EQ(l->winding, WindingAt(BesideLeft(*l), edges)) << "round " << round << (l->IsMarked() ? " marked" : "");
        }
    }
}

TEST(M2dBoolean, LinesAtAPointSortCounterClockwiseFromStraightDown)
{
    M2dBoolean b;
    const XY o{0, 0};
    std::vector<M2dGraphLine*> expected;
    expected.push_back(Line(b, o, {0, -5}));
    expected.push_back(Line(b, o, {5, -5}));
    M2dGraphLine* right1 = Line(b, o, {5, 0});
    M2dGraphLine* right2 = Line(b, o, {5, 0});
    M2dGraphLine* rightFar = Line(b, o, {10, 0});
    M2dGraphLine* rightIn = Line(b, {7, 0}, o);
    // Same direction: leaving first, then serial descending on the right.
    expected.insert(expected.end(), {rightFar, right2, right1, rightIn});
    expected.push_back(Line(b, o, {0, 5}));
    expected.push_back(Line(b, o, {-5, 5}));
    M2dGraphLine* left1 = Line(b, o, {-5, 0});
    M2dGraphLine* left2 = Line(b, o, {-9, 0});
    M2dGraphLine* leftIn = Line(b, {-3, 0}, o);
    // On the left serials ascend.
    expected.insert(expected.end(), {left1, left2, leftIn});
    expected.push_back(Line(b, {-5, -5}, o)); // arriving: points away towards the lower left
    expected.push_back(Line(b, o, {-5, -6}));
    std::vector<M2dGraphLine*> shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    M2dGraphPoint* p = b.AddPoint(0, 0);
    std::copy(shuffled.begin(), shuffled.end(), p->lines);
    b.SortLinesAt(p);
    EXPECT_EQ(std::vector<M2dGraphLine*>(p->lines, p->lines + p->lineCount), expected);
}

TEST(M2dBoolean, RayClassificationCountsCrossingsInOrder)
{
    M2dBoolean b;
    M2dGraphLine* l = Line(b, {0, 0}, {10, 0});
    M2dGraphLine* a = Line(b, {-5, 10}, {5, 10});
    M2dGraphLine* c1 = Line(b, {5, 20}, {-5, 20});
    M2dGraphLine* c2 = Line(b, {5, 30}, {-5, 30});
    M2dGraphLine* m = Line(b, {-5, 40}, {5, 40}, true);
    M2dGraphLine* f3 = Line(b, {0, 50}, {5, 55});
    M2dGraphLine* f1 = Line(b, {0, 50}, {5, 45});
    M2dGraphLine* f2 = Line(b, {0, 50}, {5, 50});
    M2dGraphLine* d1 = Line(b, {0, 60}, {5, 60});
    M2dGraphLine* d2 = Line(b, {0, 60}, {5, 60});
    M2dGraphLine* onRay = Line(b, {0, 70}, {0, 80});
    M2dGraphLine* leftOnly = Line(b, {-9, 0}, {-1, 90});
    b.SortLinesAtPoints();
    M2dGraphPoint* start = nullptr;
    b.ClassifyByRay(l, start);
    EXPECT_EQ(start, b.AddPoint(0, 0));
    const std::vector<std::pair<M2dGraphLine*, int>> want = {{l, -1},  {a, -2},  {c1, -2}, {c2, -1}, {m, 0},
                                                             {f1, -1}, {f2, -2}, {f3, -3}, {d2, -4}, {d1, -5}};
    for (const auto& [line, w] : want) {
        EXPECT_TRUE(line->state & M2dGraphLine::WINDING_KNOWN);
        EXPECT_EQ(line->winding, w) << line->serial;
    }
    EXPECT_FALSE(onRay->state & M2dGraphLine::WINDING_KNOWN);
    EXPECT_FALSE(leftOnly->state & M2dGraphLine::WINDING_KNOWN);

    // A vertical start line casts a horizontal ray through its upper end.
    M2dBoolean h;
    M2dGraphLine* v = Line(h, {0, 0}, {0, -10});
    M2dGraphLine* up = Line(h, {5, -5}, {5, 5});
    M2dGraphLine* down = Line(h, {10, 5}, {10, -5});
    h.SortLinesAtPoints();
    h.ClassifyByRay(v, start);
    EXPECT_EQ(start, h.AddPoint(0, 0));
    EXPECT_EQ(v->winding, -1);
    EXPECT_EQ(up->winding, -1);
    EXPECT_EQ(down->winding, -1);
}

std::vector<uint32_t> ContourSizes(const MIntBorder& border)
{
    std::vector<uint32_t> v;
    for (auto* c = border.head; c; c = c->next)
        v.push_back(c->pointCount);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(M2dBoolean, TouchingContoursMergeOrStayApart)
{
    struct Case {
        bool keepTouching;
        std::vector<std::vector<XY>> rings;
        std::vector<uint32_t> sizes;
    };
    const Case cases[] = {
        {false, {Square(0, 0, 10), Square(0, 10, 10)}, {6}},
        {true, {Square(0, 0, 10), Square(0, 10, 10)}, {4, 4}},
        // Far apart with bridges: the bridges leave no slits behind.
        {true, {Square(0, 0, 10), Square(100000, 0, 10)}, {4, 4}},
        {true, {Square(0, 0, 30), Square(10, 10, 10)}, {4}},
    };
    for (const Case& c : cases) {
        M2dBoolean b;
        b.keepTouching = c.keepTouching;
        MIntBorder in;
        for (const auto& r : c.rings)
            AddRing(in, r);
        b.AddBorder(false, in, false, true);
        b.Run(0, M2dBoolean::NO_WINDING);
        for (M2dGraphLine* l : LinesOf(b))
            EXPECT_EQ(l->flags & (M2dGraphLine::BRIDGE | M2dGraphLine::MARKED), 0);
        MIntBorder out;
        b.ExtractBorder(out);
        EXPECT_EQ(ContourSizes(out), c.sizes);
    }
    // The restored pair runs both ways with winding 0.
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, Square(0, 0, 10));
    AddRing(in, Square(0, 10, 10));
    b.AddBorder(false, in, false, true);
    b.FindIntersections();
    b.MergeOppositeLines(true);
    b.ComputeWindings();
    b.RestoreMarkedPairs();
    M2dGraphPoint* top = b.AddPoint(0, 10);
    M2dGraphPoint* bottom = b.AddPoint(10, 10);
    int ways = 0;
    for (M2dGraphLine* l : LinesOf(b))
        if ((l->start == top && l->end == bottom) || (l->start == bottom && l->end == top)) {
            ++ways;
            EXPECT_EQ(l->winding, 0);
            EXPECT_FALSE(l->IsMarked());
        }
    EXPECT_EQ(ways, 2);
}

TEST(M2dBoolean, SplitPiecesAndCollinearPiecesMergeBack)
{
    // A bridge-like marked line cuts an edge; once it is gone the pieces join again.
    M2dBoolean b;
    MIntBorder in;
    AddRing(in, Square(0, 0, 10));
    b.AddBorder(false, in, false, false);
    Line(b, {5, 5}, {5, 20}, true);
    b.FindIntersections();
    EXPECT_EQ(b.lines.count, 7u);
    for (M2dGraphLine* l : LinesOf(b))
        if (l->IsMarked())
            b.DeleteLine(l);
    b.SortLinesAtPoints();
    b.MergeSplitPieces();
    EXPECT_EQ(b.lines.count, 4u);
    EXPECT_EQ(b.AddPoint(5, 10)->lineCount, 0u);
    EXPECT_EQ(Segments(b).count({{0, 10}, {10, 10}}), 1u);

    // Subdivision pieces share the serial but not the parent: only the collinear merge
    // takes them.
    M2dBoolean s;
    Line(s, {0, 0}, {120000, 0});
    s.SubdivideLongLines(50000);
    EXPECT_EQ(s.lines.count, 3u);
    s.SortLinesAtPoints();
    s.MergeSplitPieces();
    EXPECT_EQ(s.lines.count, 3u);
    s.MergeCollinearAtDegreeTwo();
    ASSERT_EQ(s.lines.count, 1u);
    EXPECT_EQ(Segments(s), (std::multiset<Segment>{{{0, 0}, {120000, 0}}}));
    // Lines of different serials are left alone.
    M2dBoolean d;
    Line(d, {0, 0}, {5, 0});
    Line(d, {5, 0}, {10, 0});
    d.MergeCollinearAtDegreeTwo();
    EXPECT_EQ(d.lines.count, 2u);
}

TEST(M2dBoolean, SnapToLatticeLeavesLatticePointsOnly)
{
    std::mt19937 rng(4848);
    for (int round = 0; round < 6; ++round) {
        M2dBoolean b;
        MIntBorder in;
        AddRing(in, RandomPolygon(rng, 12, 0, 0, 300));
        AddRing(in, RandomPolygon(rng, 6, 100, 100, 300));
        b.AddBorder(false, in, false, round % 2 == 0);
        b.SnapToLattice();
        for (M2dGraphLine* l : LinesOf(b)) {
            EXPECT_TRUE(l->start->IsLattice());
            EXPECT_TRUE(l->end->IsLattice());
            EXPECT_EQ(l->winding, 0);
            EXPECT_FALSE(l->IsMarked());
        }
        // Nothing crosses any more.
        EXPECT_EQ(b.CountCrossings(), 0u);
    }
}

// Snapped chains that met nowhere new skip the second boolean pass; whatever they did, the
// outlines are those of the full pass. Small polygons on few pixels come to touch, fold
// and share stretches; large ones have links the next pass would cut.
TEST(M2dBoolean, SnappedChainsGiveTheOutlinesOfTheFullSecondPass)
{
    std::mt19937 rng(2731);
    const auto outlines = [](const MIntBorder& in, bool nonZero, bool touching, bool skip) {
        M2dBoolean b;
        b.keepTouching = touching;
        b.AddBorder(false, in, false, true);
        // The loop resolution's boundary of the non-zero region, or a union's.
        if (nonZero) {
            b.FindIntersections();
            b.MergeOppositeLines(true);
            b.ComputeWindings();
            b.KeepNonZeroBoundary();
            b.MergeCollinearAtDegreeTwo();
        } else {
            b.Run(0, M2dBoolean::NO_WINDING);
        }
        b.SnapRound(skip);
        MIntBorder out;
        b.ExtractBorder(out);
        // Rounded outlines meet at shared points at most.
        M2dBoolean check;
        check.AddBorder(false, out, false, false);
        EXPECT_EQ(check.CountCrossings(), 0u);
        std::vector<std::vector<XY>> rings;
        for (const MIntBorderContour* c = out.head; c; c = c->next)
            rings.push_back(PointsOf(c));
        return rings;
    };
    for (const int32_t size : {8, 30, 300, 400000, 3000000}) {
        for (int round = 0; round < 40; ++round) {
            MIntBorder in;
            AddRing(in, RandomPolygon(rng, 4 + round % 9, 0, 0, size));
            AddRing(in, RandomPolygon(rng, 3 + round % 5, size / 3, size / 4, size));
            if (round % 4 == 0)
                AddRing(in, Square(size * 3, 0, size / 2 + 2));
            const bool nonZero = round % 2 == 1, touching = round % 3 == 0;
            EXPECT_EQ(outlines(in, nonZero, touching, true), outlines(in, nonZero, touching, false))
                << "size " << size << ", round " << round;
        }
    }
}

TEST(M2dBoolean, CountCrossingsEqualsBruteForce)
{
    std::mt19937 rng(12);
    std::uniform_int_distribution<int32_t> d(0, 400);
    for (int round = 0; round < 5; ++round) {
        M2dBoolean b;
        std::vector<Segment> segs;
        for (int i = 0; i < 150; ++i) {
            XY a{d(rng), d(rng)}, c{d(rng), d(rng)};
            if (round == 4) {
                // Short segments on a coarse grid: many touches and overlaps.
                a = {a.first / 20 * 20, a.second / 20 * 20};
                c = {a.first + (d(rng) % 3 - 1) * 20, a.second + (d(rng) % 3 - 1) * 20};
            }
            if (Line(b, a, c))
                segs.push_back({a, c});
        }
        // Brute force on orientations: closed segments meet, except at a shared end point
        // unless they overlap beyond it.
        const auto orient = [](XY p, XY q, XY r) {
            const int64_t v = int64_t(q.first - p.first) * (r.second - p.second) -
                              int64_t(q.second - p.second) * (r.first - p.first);
            return v > 0 ? 1 : v < 0 ? -1 : 0;
        };
        const auto onSeg = [](XY p, XY q, XY r) {
            return std::min(p.first, q.first) <= r.first && r.first <= std::max(p.first, q.first) &&
                   std::min(p.second, q.second) <= r.second && r.second <= std::max(p.second, q.second);
        };
        uint64_t expected = 0;
        for (size_t i = 0; i < segs.size(); ++i)
            for (size_t j = i + 1; j < segs.size(); ++j) {
                const auto [p1, p2] = segs[i];
                const auto [q1, q2] = segs[j];
                const int o1 = orient(p1, p2, q1), o2 = orient(p1, p2, q2), o3 = orient(q1, q2, p1),
                          o4 = orient(q1, q2, p2);
                const bool shared = p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2;
                bool meet;
                if (o1 == 0 && o2 == 0) {
                    // Collinear: an end point strictly inside the other segment.
                    const auto strictly = [&](XY a, XY b2, XY r) { return onSeg(a, b2, r) && r != a && r != b2; };
                    meet = strictly(p1, p2, q1) || strictly(p1, p2, q2) || strictly(q1, q2, p1) ||
                           strictly(q1, q2, p2);
                } else if (shared) {
                    meet = false;
                } else {
                    meet = (o1 != o2 && o3 != o4) || (o1 == 0 && onSeg(p1, p2, q1)) ||
                           (o2 == 0 && onSeg(p1, p2, q2)) || (o3 == 0 && onSeg(q1, q2, p1)) ||
                           (o4 == 0 && onSeg(q1, q2, p2));
                }
                expected += meet ? 1 : 0;
            }
        const uint32_t before = b.lines.count;
        EXPECT_EQ(b.CountCrossings(), expected) << round;
        EXPECT_EQ(b.lines.count, before);
    }
}

// Each point's lines, as (line id, far end, leaving) in array order, and the lines in
// list order: what AddLine one line at a time leaves.
std::vector<std::tuple<uint32_t, XY, bool>> ArraysOf(M2dGraph& g)
{
    std::vector<std::tuple<uint32_t, XY, bool>> v;
    for (auto* n = g.points.head; n; n = n->next) {
        const M2dGraphPoint& p = n->value;
        v.push_back({~0u, {p.x, p.y}, false});
        for (uint32_t i = 0; i < p.lineCount; ++i) {
            const M2dGraphPoint* far = p.lines[i]->Other(&p);
            v.push_back({p.lines[i]->id, {far->x, far->y}, p.lines[i]->start == &p});
        }
    }
    for (M2dGraphLine* l : LinesOf(g))
        v.push_back({l->id, {l->start->x, l->start->y}, l->IsMarked()});
    return v;
}

// A contour's lines one AddLine at a time.
void JoinSingly(M2dGraph& g, const std::vector<XY>& pts, bool closed, bool reverse, bool marked)
{
    const auto at = [&](size_t i) { return g.AddPoint(pts[i].first, pts[i].second); };
    for (size_t i = 0; i < pts.size(); ++i)
        at(i);
    for (size_t i = 0; i + (closed ? 0 : 1) < pts.size(); ++i) {
        M2dGraphPoint* a = at(i);
        M2dGraphPoint* b = at((i + 1) % pts.size());
        if (reverse)
            g.AddLine(a, b, marked);
        else
            g.AddLine(b, a, marked);
    }
}

TEST(M2dBoolean, BordersAndLayersFillPointArraysAsSingleLinesWould)
{
    const std::vector<XY> ring = {{0, 0}, {0, 10}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {5, 5}};
    const std::vector<XY> other = {{10, 10}, {20, 10}, {0, 0}, {0, 10}};
    for (int variant = 0; variant < 8; ++variant) {
        const bool reverse = variant & 1, marked = variant & 2, open = variant & 4;
        MIntBorder first, second;
        AddRing(first, other);
        AddRing(second, ring, !open);
        AddRing(second, {{3, 3}});
        AddRing(second, other);
        M2dBoolean batched;
        batched.AddBorder(false, first, false, false);
        batched.AddBorder(marked, second, reverse, false);

        M2dBoolean single;
        JoinSingly(single, other, true, false, false);
        JoinSingly(single, ring, !open, reverse, marked);
        JoinSingly(single, {{3, 3}}, true, reverse, marked);
        JoinSingly(single, other, true, reverse, marked);
        EXPECT_EQ(ArraysOf(batched), ArraysOf(single)) << "variant " << variant;

        CONTOUR_LAYER layer;
        InitContourLayer(&layer);
        for (const auto* pts : {&ring, &other}) {
            CONTOUR* c = AppendContour(&layer, int32_t(pts->size()), !open);
            for (size_t i = 0; i < pts->size(); ++i)
                c->points[i] = {(*pts)[i].first, (*pts)[i].second};
            c->outer = uint8_t(variant & 1);
            c->clockwise = uint8_t((variant >> 1) & 1);
        }
        M2dBoolean fromLayer, lineByLine;
        fromLayer.AddBorder(false, first, false, false);
        fromLayer.AddContourLayer(&layer);
        // Stored as outer and counter-clockwise, or as hole and clockwise: entered reversed.
        const bool layerReverse = (variant & 1) != ((variant >> 1) & 1);
        JoinSingly(lineByLine, other, true, false, false);
        for (const auto* pts : {&ring, &other})
            JoinSingly(lineByLine, *pts, !open, layerReverse, false);
        EXPECT_EQ(ArraysOf(fromLayer), ArraysOf(lineByLine)) << "layer variant " << variant;
        ClearContourLayer(&layer);
    }
}

TEST(M2dBoolean, BordersAcrossTheWholeRangeEnterTheirPointsInOrder)
{
    // Points enter sorted by a key of their integer parts. These rings reach both ends of the
    // range, span all of y or none of it, or just pass a power of two: a key whose x and y
    // parts overlapped or wrapped would enter points out of order, so their ids would not
    // follow the point list, or the list and arrays would differ from single insertion.
    constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
    const std::vector<std::vector<XY>> cases = {
        {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}, {0, 0}, {-1, 1}, {1, -1}},
        {{5, lo}, {6, hi}, {5, 0}, {6, -7}, {5, 7}, {6, lo}},
        {{-2000000000, 3}, {2000000000, 3}, {0, 3}, {hi, 3}, {lo, 3}},
        {{0, 257}, {1, 0}, {0, 0}, {1, 256}, {0, 255}, {1, 1}},
        {{hi, hi - 1}, {hi - 1, hi}, {lo + 1, lo}, {lo, lo + 1}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        MIntBorder border;
        AddRing(border, cases[k]);
        M2dBoolean batched, single;
        batched.AddBorder(false, border, false, false);
        JoinSingly(single, cases[k], true, false, false);
        EXPECT_EQ(ArraysOf(batched), ArraysOf(single)) << "case " << k;
        std::vector<uint32_t> ids;
        for (auto* n = batched.points.head; n; n = n->next)
            ids.push_back(n->value.id);
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "case " << k;
    }
}

TEST(M2dBoolean, ContourLayersEnterOrientedAndDegenerateInputCancels)
{
    // An outer contour stored counter-clockwise enters reversed.
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    CONTOUR* c = AppendContour(&layer, 4, true);
    const std::vector<XY> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i)
        c->points[i] = {ccw[i].first, ccw[i].second};
    c->outer = 1;
    c->clockwise = 0;
    M2dBoolean b;
    b.AddContourLayer(&layer);
    EXPECT_EQ(b.ranges.size(), 1u);
    b.Run(0, M2dBoolean::NO_WINDING);
    EXPECT_EQ(b.lines.count, 4u);
    MIntBorder out;
    b.ExtractBorder(out);
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_GT(out.head->GetArea(), 0);
    ClearContourLayer(&layer);

    // A square and its reverse cancel; an empty graph stays empty.
    M2dBoolean e;
    MIntBorder sq;
    AddRing(sq, Square(0, 0, 10));
    e.AddBorder(false, sq, false, false);
    e.AddBorder(false, sq, true, false);
    e.Run(0, M2dBoolean::NO_WINDING);
    EXPECT_EQ(e.lines.count, 0u);
    M2dBoolean empty;
    empty.Run(0, M2dBoolean::NO_WINDING);
    EXPECT_EQ(empty.lines.count, 0u);
    // Repeated points and single-point contours add nothing.
    M2dBoolean r;
    MIntBorder rep;
    AddRing(rep, {{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 5}});
    AddRing(rep, {{7, 7}});
    r.AddBorder(false, rep, false, false);
    EXPECT_EQ(r.lines.count, 3u);
}

} // namespace

// Meant for the leak checker: a graph that goes gives back its pages, the heap array of a
// point with more than 32 lines, and every owned payload, on lines, on pieces and on the
// cut parents the pieces refer to.
TEST(M2dBoolean, AGoneGraphGivesBackPagesArraysAndOwnedPayloads)
{
    const size_t freePages = m3dpages::FreePageCount();
    void* words[2] = {reinterpret_cast<void*>(intptr_t(7)), reinterpret_cast<void*>(intptr_t(8))};
    for (const bool cut : {false, true}) {
        M2dBoolean b;
        M2dGraphPoint* hub = b.AddPoint(0, 0);
        const auto own = [&](M2dGraphLine* l) {
            l->payload = M2dGraph::NewOwnedPayload(words);
            l->flags |= M2dGraphLine::OWNS_PAYLOAD;
        };
        for (int i = 1; i <= 40; ++i)
            own(b.AddLine(b.AddPoint(1000 * i, 1000 + i), hub, false));
        own(Line(b, {-5, 500}, {60000, 500}));
        if (cut) {
            EXPECT_TRUE(b.FindIntersections());
            EXPECT_EQ(b.cutLines.count, 41u);
        }
        EXPECT_EQ(hub->lineCount, 40u);
    }
    EXPECT_GE(m3dpages::FreePageCount(), freePages);
}

// Paged records across page boundaries: indexing, order of a walk, and the pages handed
// back to the shared list when cleared (and taken again by the next records).
TEST(M2dBoolean, PagedRecordsKeepOrderAcrossPagesAndGiveThePagesBack)
{
    struct Record {
        uint64_t a;
        uint32_t b;
    };
    using Records = M2dPagedRecords<Record>;
    const size_t n = 5 * Records::PER_PAGE + 3;
    Records records;
    for (size_t i = 0; i < n; ++i)
        records.push_back({i * 7, uint32_t(i)});
    ASSERT_EQ(records.size(), n);
    for (size_t i : {size_t(0), Records::PER_PAGE - 1, Records::PER_PAGE, n - 1})
        EXPECT_EQ(records[i].a, i * 7);
    size_t next = 0;
    bool ordered = true;
    records.for_each([&](Record& r) { ordered = ordered && r.b == next++; });
    EXPECT_TRUE(ordered);
    EXPECT_EQ(next, n);

    const size_t before = m3dpages::FreePageCount();
    records.clear();
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(m3dpages::FreePageCount(), before + 6);
    Records again;
    again.resize_uninitialized(2 * Records::PER_PAGE);
    EXPECT_EQ(m3dpages::FreePageCount(), before + 4);
}

// Keeping one winding drops lines in one batch; the graph must end as deleting them one at
// a time in list order leaves it: the same list (both directions), point arrays, and ids
// handed to the next lines.
TEST(M2dBoolean, KeepingOneWindingLeavesTheGraphAsSingleDeletionsWould)
{
    struct Case {
        const char* name;
        std::vector<int16_t> windings; // per line, in the order made; 0 stays
    };
    const std::vector<Case> cases = {
        {"first and last go", {1, 0, 0, 0, 0, 0, 0, 2}},
        {"a run in the middle goes", {0, 0, 3, 3, 3, 0, 0, 0}},
        {"every other goes", {1, 0, 1, 0, 1, 0, 1, 0}},
        {"all go", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"none goes", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"only the last stays", {1, 1, 1, 1, 1, 1, 1, 0}},
    };
    // A fan around (0, 0) and a path along its rim: shared points hold several lines.
    const std::vector<std::pair<XY, XY>> segments = {
        {{0, 0}, {10, 0}},  {{10, 0}, {10, 10}}, {{0, 0}, {10, 10}}, {{10, 10}, {0, 10}},
        {{0, 10}, {0, 0}},  {{0, 0}, {-10, 5}},  {{-10, 5}, {0, 10}}, {{10, 0}, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2dBoolean batch, single;
        for (M2dBoolean* b : {&batch, &single}) {
            for (size_t i = 0; i < segments.size(); ++i)
                Line(*b, segments[i].first, segments[i].second)->winding = c.windings[i];
        }
        batch.KeepWinding(0, M2dBoolean::NO_WINDING);
        for (M2dGraphLine* l : LinesOf(single))
            if (l->winding != 0)
                single.DeleteLine(l);
        for (M2dBoolean* b : {&batch, &single})
            for (int k = 0; k < 3; ++k)
                Line(*b, {20 + k, 0}, {20 + k, 5});
        const auto state = [](M2dBoolean& b) {
            std::vector<uint32_t> s;
            for (auto* n = b.lines.head; n; n = n->next)
                s.insert(s.end(), {n->value.serial, n->value.id});
            s.push_back(0xFFFFFFFFu);
            for (auto* n = b.lines.tail; n; n = n->previous)
                s.push_back(n->value.serial);
            s.push_back(b.lines.count);
            for (auto* n = b.points.head; n; n = n->next) {
                s.push_back(n->value.lineCount);
                for (uint32_t i = 0; i < n->value.lineCount; ++i)
                    s.push_back(n->value.lines[i]->serial);
            }
            s.push_back(b.PointsWithLines());
            return s;
        };
        EXPECT_EQ(state(batch), state(single));
    }
}
