// The contour offsetter and its vertex engine: corner cases, vanishing contours, marked
// points, per-point distances, open polylines and bands, payloads and Z values, and
// geometric checks on random polygons.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>
#include <random>
#include "PolygonBooleanSupport.h"
#include "kernel/geometry/shapes/MMArc.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dOffsetter.h"

using namespace booltest;

namespace {

constexpr double PI = std::numbers::pi;

double Area(const std::vector<XY>& r)
{
    double s = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const XY& a = r[i];
        const XY& b = r[(i + 1) % r.size()];
        s += (double(a.second) + b.second) * (double(b.first) - a.first) / 2;
    }
    return s;
}

double SegmentDistance(double px, double py, XY a, XY b)
{
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.first + t * dx), py - (a.second + t * dy));
}

bool Inside(double px, double py, const std::vector<XY>& r)
{
    bool in = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const double xi = r[i].first, yi = r[i].second, xj = r[j].first, yj = r[j].second;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

double DistanceToRing(double px, double py, const std::vector<XY>& r)
{
    double d = 1e300;
    for (size_t i = 0; i < r.size(); ++i)
        d = std::min(d, SegmentDistance(px, py, r[i], r[(i + 1) % r.size()]));
    return d;
}

// Offsets the rings (outer flag from their orientation) and returns the output rings.
std::vector<std::vector<XY>> OffsetRings(M2dOffsetter& o, const std::vector<std::vector<XY>>& rings, int32_t d)
{
    for (const auto& r : rings) {
        MIntBorderContour* c = AddRing(o.input, r);
        c->outer = Area(r) >= 0 ? 1 : 0;
    }
    o.Offset(d);
    std::vector<std::vector<XY>> out;
    for (const MIntBorderContour* c = o.output->head; c; c = c->next)
        out.push_back(PointsOf(c));
    return out;
}

} // namespace

TEST(M2dContourOffset, PoolPagesHoldTheDocumentedCounts)
{
    // 1024 32-bit values per 4 KB page; a record slot is the record plus the pool's freed
    // word rounded up to the 8-byte alignment.
    EXPECT_EQ(MMemorySource<int32_t>::valuesPerPage, 1024u);
    constexpr size_t slot = (sizeof(M2dSinglePointOffset) + 4 + 7) / 8 * 8;
    EXPECT_EQ(MCyclicMemoryPool<M2dSinglePointOffset>::BLOCK_SIZE, 4096u / slot);

    MMemorySource<int32_t> source;
    int32_t* a = source.Allocate(127);
    int32_t* b = source.Allocate(127);
    EXPECT_EQ(b, a + 127);
    EXPECT_EQ(source.Allocate(0), nullptr);
    EXPECT_EQ(source.Allocate(1024), nullptr);
    for (int i = 0; i < 10; ++i)
        source.Allocate(127);
    EXPECT_EQ(source.pagesOwned, 2u);
    source.Rewind();
    EXPECT_EQ(source.Allocate(5), a); // rewound, not given back
    EXPECT_EQ(source.pagesOwned, 2u);
    source.ReleaseMemory(false);
    EXPECT_EQ(source.pagesOwned, 0u);
    EXPECT_TRUE(source.pages.empty());
}

TEST(M2dOffsetter, SquareWithSharpAndRoundCorners)
{
    {
        M2dOffsetter o;
        const auto out = OffsetRings(o, {Square(0, 0, 100)}, 10);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(Sorted(out[0]), Sorted(Square(10, 10, 80)));
        EXPECT_GT(Area(out[0]), 0);
    }
    {
        M2dOffsetter o;
        const auto out = OffsetRings(o, {Square(0, 0, 100)}, -10);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(Sorted(out[0]), Sorted(Square(-10, -10, 120)));
    }
    {
        // The engine gives each corner three arc points, the first and last on the two
        // offset edges.
        MIntBorder border;
        MIntBorderContour* c = AddRing(border, Square(0, 0, 100));
        M2dContourOffset engine;
        engine.roundCorners = true;
        engine.chordTolerance = 1;
        engine.contour = c;
        engine.distance = -10;
        engine.BuildPointRecords();
        engine.ComputePointOffsets();
        const M2dSinglePointOffset* r = M2dContourOffset::RecordOf(MIntBorderContour::Next(c->head));
        ASSERT_EQ(r->count, 3); // corner (0, 100)
        EXPECT_EQ(r->state, 2);
        EXPECT_EQ(XY(r->x[0], r->y[0]), XY(-10, 100));
        EXPECT_EQ(XY(r->x[1], r->y[1]), XY(-7, 107));
        EXPECT_EQ(XY(r->x[2], r->y[2]), XY(0, 110));
    }
    {
        // Through the offsetter at a scale the clean-up does not touch: every point on the
        // rounded outline, and the arcs within the chord tolerance.
        M2dOffsetter o;
        o.roundCorners = true;
        o.chordTolerance = 100;
        const auto out = OffsetRings(o, {Square(0, 0, 100000)}, -10000);
        ASSERT_EQ(out.size(), 1u);
        const int perCorner = ArcSegmentCount(PI / 2, 10000, 100) + 1;
        EXPECT_EQ(out[0].size(), size_t(4 * perCorner));
        for (const XY& p : out[0])
            EXPECT_NEAR(DistanceToRing(p.first, p.second, Square(0, 0, 100000)), 10000, 1.5);
        for (size_t i = 0; i < out[0].size(); ++i) {
            const XY a = out[0][i], b = out[0][(i + 1) % out[0].size()];
            const double mx = (a.first + b.first) / 2.0, my = (a.second + b.second) / 2.0;
            EXPECT_GE(DistanceToRing(mx, my, Square(0, 0, 100000)), 10000 - 100 - 1.5);
        }
    }
}

TEST(M2dOffsetter, MiterRatioFloorAndBevelBeyondTheLimit)
{
    M2dOffsetter o;
    o.miterRatio = 1.0;
    OffsetRings(o, {Square(0, 0, 100)}, 10);
    EXPECT_DOUBLE_EQ(o.worker.ratio, 1.1);
    EXPECT_NEAR(o.worker.arcLimit, 4.000991985892642, 1e-12);
    M2dContourOffset defaults;
    EXPECT_NEAR(defaults.arcLimit, 5.235987755982988, 1e-12);

    // A tip of 30 degrees grown outward: 330 degrees on the offset side, beyond the 300
    // of ratio 2, so a bevel chord perpendicular to the bisector at 2 |d| from the tip.
    const double half = 15 * PI / 180;
    const int32_t len = 1000;
    const XY tip{0, 0};
    const XY a{int32_t(std::lround(-len * std::sin(half))), int32_t(std::lround(len * std::cos(half)))};
    const XY b{int32_t(std::lround(len * std::sin(half))), int32_t(std::lround(len * std::cos(half)))};
    MIntBorder border;
    MIntBorderContour* c = AddRing(border, {tip, a, b}); // clockwise: tip, left, right
    ASSERT_GT(Area(PointsOf(c)), 0);
    M2dContourOffset engine;
    engine.contour = c;
    engine.distance = -10;
    engine.BuildPointRecords();
    engine.ComputePointOffsets();
    const M2dSinglePointOffset* r = M2dContourOffset::RecordOf(c->head);
    ASSERT_EQ(r->count, 2);
    EXPECT_EQ(r->state, 3);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(-double(r->y[i]), 20, 1.0); // the bisector points down from the tip
    EXPECT_NEAR(double(r->x[0]), -double(r->x[1]), 1.0);
    // Each bevel end lies on an offset edge line, 10 from its edge's line, one on each.
    const auto lineDistance = [](XY dir, double x, double y) {
        return std::fabs(dir.first * y - dir.second * x) / std::hypot(dir.first, dir.second);
    };
    EXPECT_NEAR(lineDistance(b, r->x[0], r->y[0]), 10, 1.0);
    EXPECT_NEAR(lineDistance(a, r->x[1], r->y[1]), 10, 1.0);
}

TEST(M2dOffsetter, VanishingContoursGoBeforeOffsetting)
{
    const std::vector<XY> strip = {{0, 0}, {0, 1000}, {30, 1000}, {30, 0}};
    {
        M2dOffsetter o;
        EXPECT_TRUE(OffsetRings(o, {strip}, 15).empty());
        EXPECT_EQ(o.input.contourCount, 0u);
    }
    {
        M2dOffsetter o;
        const auto out = OffsetRings(o, {strip}, -15);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(Sorted(out[0]), Sorted(std::vector<XY>{{-15, -15}, {-15, 1015}, {45, 1015}, {45, -15}}));
    }
    {
        // Wider and taller than 32, but 800 <= pi 16^2.
        M2dOffsetter o;
        EXPECT_TRUE(OffsetRings(o, {{{0, 0}, {0, 40}, {40, 0}}}, 16).empty());
    }
    {
        // A hole shrinks with a negative distance.
        M2dOffsetter o;
        const auto out = OffsetRings(o, {Square(0, 0, 1000), Reversed(Square(100, 100, 20))}, -15);
        EXPECT_EQ(out.size(), 1u);
    }
}

namespace {

// The records of one contour after the engine's passes, with tags and distances per point.
struct EngineRun {
    MIntBorder border;
    M2dContourOffset engine;
    EngineRun(const std::vector<XY>& ring, int32_t d, std::vector<int32_t> tags = {},
              std::vector<intptr_t> distances = {})
    {
        MIntBorderContour* c = AddRing(border, ring, true, distances);
        MIntBorderPoint* p = c->head;
        for (size_t i = 0; i < tags.size(); ++i, p = MIntBorderContour::Next(p))
            p->tag = tags[i];
        engine.contour = c;
        engine.distance = d;
        engine.markedOnly = !tags.empty();
        engine.perPointDistance = !distances.empty();
        engine.BuildPointRecords();
        engine.ComputePointOffsets();
        engine.MarkReversedSegments();
        engine.RepairConcaveCorners();
    }
    std::vector<XY> Points(int vertex)
    {
        MIntBorderPoint* p = border.head->head;
        for (int i = 0; i < vertex; ++i)
            p = MIntBorderContour::Next(p);
        const M2dSinglePointOffset* r = M2dContourOffset::RecordOf(p);
        std::vector<XY> v;
        for (int i = 0; i < r->count; ++i)
            v.push_back({r->x[i], r->y[i]});
        return v;
    }
};

} // namespace

TEST(M2dContourOffset, MarkedPointsOnly)
{
    // Square (0,0) (0,100) (100,100) (100,0): only the edges starting at marked points
    // move (here the left and top edges, which start at vertices 0 and 1).
    EngineRun run(Square(0, 0, 100), 10, {1, 1, 0, 0});
    EXPECT_EQ(run.Points(3), (std::vector<XY>{{100, 0}})); // fixed after fixed
    // Fixed after moving: first on the incoming offset line (y = 90), then the vertex.
    const auto two = run.Points(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].second, 90);
    EXPECT_EQ(two[1], XY(100, 100));
    // Moving after fixed: the vertex, then the fixed edge's line one unit beyond where it
    // meets the outgoing offset line (x = 10), so that the two surely cross.
    const auto zero = run.Points(0);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[0], XY(0, 0));
    EXPECT_EQ(zero[1], XY(11, 0));
    EXPECT_EQ(run.Points(1), (std::vector<XY>{{10, 90}})); // both moving: the miter

    // An outer contour with an unmarked point is never removed as vanishing and stays
    // where it is when nothing is marked.
    M2dOffsetter o;
    o.markedPointsOnly = true;
    const auto out = OffsetRings(o, {Square(0, 0, 20)}, 15);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Sorted(out[0]), Sorted(Square(0, 0, 20)));
}

TEST(M2dContourOffset, PerPointDistances)
{
    // A convex corner (grown outward) below the miter limit with distances -10 then -20:
    // the five-point step through the vertex itself.
    EngineRun below(Square(0, 0, 100), 0, {}, {-10, -20, -20, -20});
    const auto five = below.Points(1); // vertex (0, 100): previous distance -10, own -20
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0], XY(-10, 100)); // incoming offset at the previous distance
    EXPECT_EQ(five[1], XY(0, 110));   // incoming edge extended by 10
    EXPECT_EQ(five[2], XY(0, 100));   // the vertex
    EXPECT_EQ(five[3], XY(-20, 100)); // before the vertex on the outgoing edge, 20
    EXPECT_EQ(five[4], XY(0, 120));   // outgoing offset at its own distance

    // Beyond the limit (a 30-degree tip grown outward): three points, the middle one on
    // the bisector at the smaller distance.
    const double half = 15 * PI / 180;
    const XY a{int32_t(std::lround(-1000 * std::sin(half))), int32_t(std::lround(1000 * std::cos(half)))};
    const XY b{-a.first, a.second};
    EngineRun beyond({{0, 0}, a, b}, 0, {}, {-30, -10, -10});
    const auto three = beyond.Points(0); // the tip: previous distance -10, own -30
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1], XY(0, -10));
}

TEST(M2dOffsetter, OpenPolylineWithAndWithoutBand)
{
    // A straight polyline offset by 10 to its right (below it): without band only the
    // copy's line remains, running the polyline's way; with band the whole rectangle.
    {
        M2dOffsetter o;
        AddRing(o.input, {{0, 0}, {100, 0}}, false);
        o.Offset(10);
        ASSERT_EQ(o.result.contourCount, 1u);
        EXPECT_FALSE(o.result.head->closed);
        EXPECT_EQ(PointsOf(o.result.head), (std::vector<XY>{{0, -10}, {100, -10}}));
    }
    {
        M2dOffsetter o;
        o.band = true;
        AddRing(o.input, {{0, 0}, {50, 0}, {100, 0}}, false);
        o.Offset(10);
        ASSERT_EQ(o.result.contourCount, 1u);
        EXPECT_TRUE(o.result.head->closed);
        EXPECT_EQ(Sorted(PointsOf(o.result.head)), Sorted(std::vector<XY>{{0, 0}, {100, 0}, {100, -10}, {0, -10}}));
        EXPECT_GT(o.result.head->GetArea(), 0);
    }
    {
        // Results are appended after what the output held; a closed contour next to the
        // polyline keeps its orientation.
        M2dOffsetter o;
        AddRing(o.result, {{500, 500}, {500, 600}}, false);
        AddRing(o.input, {{0, 0}, {100, 0}}, false);
        AddRing(o.input, Square(200, 0, 100));
        AddRing(o.input, Reversed(Square(400, 0, 100)))->outer = 0;
        o.Offset(10);
        ASSERT_EQ(o.result.contourCount, 4u);
        const MIntBorderContour* c = o.result.head->next->next;
        EXPECT_EQ(Sorted(PointsOf(c)), Sorted(Square(210, 10, 80)));
        EXPECT_GT(c->GetArea(), 0);
        EXPECT_EQ(Sorted(PointsOf(c->next)), Sorted(Square(390, -10, 120)));
        EXPECT_LT(c->next->GetArea(), 0);
    }
}

TEST(M2dOffsetter, DistanceZeroUnitesAndExternalBooleanKeepsTheResult)
{
    {
        M2dOffsetter o;
        const auto out = OffsetRings(o, {Square(0, 0, 100), Square(50, 50, 100)}, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), 8u);
        EXPECT_DOUBLE_EQ(Area(out[0]), 2 * 10000 - 2500);
    }
    {
        M2dOffsetter o;
        EXPECT_TRUE(OffsetRings(o, {Reversed(Square(0, 0, 100))}, 0).empty());
    }
    {
        M2dBoolean external;
        M2dOffsetter o;
        o.externalBoolean = &external;
        EXPECT_TRUE(OffsetRings(o, {Square(0, 0, 100)}, 10).empty());
        MIntBorder extracted;
        external.ExtractBorder(extracted);
        ASSERT_EQ(extracted.contourCount, 1u);
        EXPECT_EQ(Sorted(PointsOf(extracted.head)), Sorted(Square(10, 10, 80)));
    }
}

TEST(M2dOffsetter, ZValuesAndPayloadModes)
{
    {
        M2dOffsetter o;
        o.keepZInfo = true;
        AddRing(o.input, Square(0, 0, 100), true, {10, 20, 30, 40});
        o.Offset(10);
        ASSERT_EQ(o.result.contourCount, 1u);
        std::map<XY, intptr_t> z;
        const MIntBorderPoint* p = o.result.head->head;
        for (uint32_t i = 0; i < o.result.head->pointCount; ++i, p = MIntBorderContour::Next(p))
            z[{p->x, p->y}] = reinterpret_cast<intptr_t>(p->data);
        EXPECT_EQ(z, (std::map<XY, intptr_t>{{{10, 10}, 10}, {{10, 90}, 20}, {{90, 90}, 30}, {{90, 10}, 40}}));
    }
    // Write-back payloads: mode 1 keeps the payload on every point; mode 0 marks a
    // vertex's first point 1, the middle ones 0 and its last the payload.
    for (const bool mark : {false, true}) {
        M2dOffsetter o;
        o.markVertexPoints = mark;
        o.writeBack = true;
        MIntBorderContour* c = AddRing(o.input, Square(0, 0, 100), true, {7, 7, 7, 7});
        o.roundCorners = true;
        o.chordTolerance = 1;
        o.noSimplify = true;
        o.distance = -10;
        o.worker.SetRatio(2);
        o.worker.roundCorners = true;
        o.worker.chordTolerance = 1;
        o.OffsetContour(c);
        ASSERT_EQ(c->pointCount, 12u);
        std::vector<intptr_t> data;
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < 3; ++i, p = MIntBorderContour::Next(p))
            data.push_back(reinterpret_cast<intptr_t>(p->data));
        EXPECT_EQ(data, mark ? (std::vector<intptr_t>{1, 0, 7}) : (std::vector<intptr_t>{7, 7, 7}));
    }
}

namespace {

struct HookReader : M2dOffsetter {
    std::vector<int> counts;
    void OnContourOffset(MIntBorderContour* c) override
    {
        // The record pointers are only valid until the next contour: read them here.
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            counts.push_back(M2dContourOffset::RecordOf(p)->count);
    }
};

} // namespace

TEST(M2dOffsetter, WithoutWriteBackTheContoursKeepTheirPoints)
{
    HookReader o;
    o.writeBack = false;
    o.roundCorners = true;
    o.chordTolerance = 1;
    MIntBorderContour* c = AddRing(o.input, Square(0, 0, 100));
    AddRing(o.input, Square(1000, 0, 100));
    o.distance = -10;
    o.worker.roundCorners = true;
    o.worker.chordTolerance = 1;
    o.OffsetContour(c);
    o.OffsetContour(c->next);
    EXPECT_EQ(o.counts, (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(Sorted(PointsOf(c)), Sorted(Square(0, 0, 100)));
}

TEST(M2dOffsetter, RandomPolygonsOpeningAndRoundGrowth)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A star-shaped simple polygon, clockwise.
        const int n = 5 + int(rng() % 30);
        std::vector<double> angles(n);
        std::uniform_real_distribution<double> angle(0, 2 * PI), radius(3000, 10000);
        for (double& a : angles)
            a = angle(rng);
        std::sort(angles.begin(), angles.end(), std::greater<>());
        std::vector<XY> poly;
        for (double a : angles) {
            const double r = radius(rng);
            const XY p{int32_t(r * std::cos(a)), int32_t(r * std::sin(a))};
            if (poly.empty() || poly.back() != p)
                poly.push_back(p);
        }
        ASSERT_GT(Area(poly), 0);
        const int32_t d = 200 + int32_t(rng() % 800);

        // Shrunk with sharp corners, whose miters and bevels stay beyond the circles around
        // the polygon's reflex vertices, grown back with round corners (a miter grown back
        // from a collapsed blunt end would overshoot it); no collinear simplification,
        // which may move the shrunk outline out by up to its tolerance.
        M2dOffsetter shrink, grow;
        shrink.noSimplify = grow.noSimplify = true;
        grow.roundCorners = true;
        grow.chordTolerance = 10;
        const auto inner = OffsetRings(shrink, {poly}, d);
        const auto opened = OffsetRings(grow, inner, -d);
        for (const auto& r : opened)
            for (const XY& p : r)
                // Each of the two passes truncates its points by less than a unit per
                // coordinate (at most sqrt 2 away).
                EXPECT_TRUE(Inside(p.first, p.second, poly) || DistanceToRing(p.first, p.second, poly) <= 2.83)
                    << p.first << "," << p.second << " off by " << DistanceToRing(p.first, p.second, poly);
    }
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // A convex polygon: a regular one with jittered corners.
        const int n = 3 + int(rng() % 12);
        std::vector<XY> poly;
        for (int i = 0; i < n; ++i) {
            const double a = -2 * PI * i / n;
            poly.push_back({int32_t(20000 * std::cos(a)), int32_t(20000 * std::sin(a))});
        }
        double perimeter = 0;
        for (int i = 0; i < n; ++i)
            perimeter += std::hypot(double(poly[(i + 1) % n].first - poly[i].first),
                                    double(poly[(i + 1) % n].second - poly[i].second));
        const double a0 = Area(poly);
        ASSERT_GT(a0, 0);
        const int32_t d = 1000 + int32_t(rng() % 4000);
        const int32_t tolerance = 20;
        M2dOffsetter o;
        o.roundCorners = true;
        o.chordTolerance = tolerance;
        const auto out = OffsetRings(o, {poly}, -d);
        ASSERT_EQ(out.size(), 1u);
        const double exact = a0 + perimeter * d + PI * double(d) * d;
        const double area = Area(out[0]);
        // Chords cut at most the tolerance off the arcs (a ring of width tolerance around
        // the arcs' length), truncation at most a unit along the outline.
        const double outline = perimeter + 2 * PI * d;
        EXPECT_LE(area, exact + outline);
        EXPECT_GE(area, exact - (tolerance + 2) * outline);
    }
}

TEST(M2dContourOffset, ArcPointsAreCappedPerVertex)
{
    // A chord tolerance of 1 on a radius of 1e6 would need hundreds of points per
    // quarter circle: the vertex keeps 127, still on the circle.
    EngineRun run(Square(0, 0, 10000000), 0);
    run.engine.roundCorners = true;
    run.engine.chordTolerance = 1;
    run.engine.distance = -1000000;
    run.engine.BuildPointRecords();
    run.engine.ComputePointOffsets();
    const auto arc = run.Points(1);
    ASSERT_EQ(arc.size(), 127u);
    for (const XY& p : arc)
        EXPECT_NEAR(std::hypot(double(p.first), double(p.second) - 10000000), 1000000, 1.5);
    EXPECT_EQ(arc.front(), XY(-1000000, 10000000));
    EXPECT_EQ(arc.back(), XY(0, 11000000));
}

TEST(M2dContourOffset, PreCleaningAndSimplification)
{
    MIntBorder border;
    // Duplicates, a needle turning back (toward a positive offset) and a collinear run.
    MIntBorderContour* c = AddRing(border, {{0, 0}, {0, 0}, {0, 50}, {0, 100}, {0, 100}, {50, 101}, {100, 100},
                                            {100, 0}, {60, 0}, {200, 0}, {50, 0}});
    M2dContourOffset engine;
    engine.contour = c;
    engine.RemoveDegeneratePoints(10, true);
    const std::vector<XY> cleaned = PointsOf(c);
    EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), XY(0, 100)), 1);
    EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), XY(0, 0)), 1);
    EXPECT_EQ(std::count(cleaned.begin(), cleaned.end(), XY(200, 0)), 0); // the needle tip

    // A run along the line through the first two points, within the tolerance and
    // advancing, keeps only those two and its last point.
    MIntBorderContour* run = AddRing(border, {{0, 0}, {0, 20}, {0, 40}, {1, 60}, {0, 80}, {0, 100}, {100, 100},
                                              {100, 0}});
    engine.contour = run;
    engine.SimplifyCollinear(-5);
    EXPECT_EQ(run->pointCount, 8u);
    engine.SimplifyCollinear(5);
    EXPECT_EQ(PointsOf(run), (std::vector<XY>{{0, 0}, {0, 20}, {0, 100}, {100, 100}, {100, 0}}));

    // An open contour keeps its ends.
    MIntBorderContour* open = AddRing(border, {{0, 0}, {0, 0}, {5, 0}, {5, 0}}, false);
    engine.contour = open;
    engine.RemoveDegeneratePoints(10, false);
    EXPECT_EQ(PointsOf(open), (std::vector<XY>{{0, 0}, {5, 0}, {5, 0}}));
}

TEST(M2dOffsetter, CleanUpCopiesAndCornerStyles)
{
    // 0.0005 mm at 10000 units per mm: 5 units.
    MIntBorder border;
    MIntBorderContour* c = AddRing(border, {{0, 0}, {0, 50}, {4, 100}, {0, 150}, {0, 200}, {200, 200}, {200, 200},
                                            {200, 0}, {100, -6}});
    EXPECT_TRUE(RemoveCollinearContourPoints(*c));
    EXPECT_EQ(PointsOf(c), (std::vector<XY>{{0, 0}, {0, 200}, {200, 200}, {200, 0}, {100, -6}}));
    AddRing(border, {{0, 0}, {10, 0}, {20, 0}});           // collapses to a line: deleted
    AddRing(border, {{0, 0}, {10, 0}, {20, 0}}, false);    // open: kept
    EXPECT_TRUE(RemoveDegenerateContours(border));
    EXPECT_EQ(border.contourCount, 2u);
    EXPECT_FALSE(border.tail->closed);

    // The input copy keeps points, payloads, tags and flags, and skips empty contours.
    MIntBorder source;
    MIntBorderContour* s = AddRing(source, Square(0, 0, 100), true, {1, 2, 3, 4});
    s->head->tag = 9;
    s->outer = 0;
    s->group = 3;
    s->spare = 4;
    s->userValue = 5;
    source.AddContour();
    M2dOffsetter o;
    AddRing(o.input, Square(0, 0, 1));
    o.SetInputContours(source);
    ASSERT_EQ(o.input.contourCount, 1u);
    const MIntBorderContour* copy = o.input.head;
    EXPECT_EQ(PointsOf(copy), Square(0, 0, 100));
    EXPECT_EQ(copy->head->tag, 9);
    EXPECT_EQ(reinterpret_cast<intptr_t>(MIntBorderContour::Next(copy->head)->data), 2);
    EXPECT_EQ(copy->outer, 0);
    EXPECT_EQ(copy->group, 3);
    EXPECT_EQ(copy->spare, 4);
    EXPECT_EQ(copy->userValue, 0);

    // Corner styles: null keeps the miter defaults; round uses the record's tolerance.
    MIntBorder square, out;
    AddRing(square, Square(0, 0, 100000));
    AddRing(out, Square(0, 0, 1));
    EXPECT_TRUE(OffsetBorderWithCornerStyle(nullptr, square, out, -10000));
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_EQ(out.head->pointCount, 4u);
    const OffsetCornerStyle round{true, false, 100, 2.0};
    EXPECT_TRUE(OffsetBorderWithCornerStyle(&round, square, out, -10000));
    ASSERT_EQ(out.contourCount, 1u);
    EXPECT_EQ(out.head->pointCount, 4u * (ArcSegmentCount(PI / 2, 10000, 100) + 1));
}

TEST(M2dOffsetter, DegenerateAndExtremeInput)
{
    struct Case {
        const char* name;
        std::vector<XY> ring;
        bool closed;
        int32_t distance;
    };
    const std::vector<Case> cases = {
        {"empty closed", {}, true, 10},
        {"one point", {{5, 5}}, true, -10},
        {"two points", {{0, 0}, {100, 0}}, true, -10},
        {"all duplicates", {{3, 3}, {3, 3}, {3, 3}}, true, -10},
        {"open single point", {{5, 5}}, false, 10},
        {"open duplicates", {{0, 0}, {0, 0}, {0, 0}}, false, 10},
        {"needle", {{0, 0}, {0, 100}, {0, 0}, {0, 100}}, true, -10},
        // Constructions far outside the 32-bit range are clamped, not wrapped.
        {"near the limit", Square(2147000000, 2147000000, 400000), true, -200000000},
        {"beyond the limit", Square(-2147400000, -2147400000, 400000), true, -200000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool round : {false, true}) {
            M2dOffsetter o;
            o.roundCorners = round;
            o.chordTolerance = 1000;
            AddRing(o.input, c.ring, c.closed);
            o.input.AddContour(); // an empty contour beside it
            o.Offset(c.distance);
            for (const MIntBorderContour* r = o.result.head; r; r = r->next)
                EXPECT_TRUE(!r->closed || r->pointCount >= 3);
        }
    }
}
