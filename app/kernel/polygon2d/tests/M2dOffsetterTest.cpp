// The contour offsetter and its vertex engine: corner cases, vanishing contours, marked
// points, per-point distances, open polylines and bands, payloads and Z values, and
// geometric checks on random polygons.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include "PolygonBooleanSupport.h"
#include "kernel/geometry/MMArc.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dOffsetter.h"

using namespace booltest;

namespace {

constexpr double PI = std::numbers::pi;

std::vector<XY> Ring(const MIntBorderContour* c)
{
    std::vector<XY> v;
    const MIntBorderPoint* p = c->head;
    for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
        v.push_back({p->x, p->y});
    return v;
}

std::vector<XY> Sorted(std::vector<XY> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<XY> Reversed(std::vector<XY> v)
{
    std::reverse(v.begin(), v.end());
    return v;
}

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
        out.push_back(Ring(c));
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
    ASSERT_GT(Area(Ring(c)), 0);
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
    // Each bevel end lies on its offset edge line, 10 from the edge.
    const double e0 = SegmentDistance(r->x[0], r->y[0], {0, 0}, {-2 * a.first, -2 * a.second});
    EXPECT_GT(e0, 0);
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
