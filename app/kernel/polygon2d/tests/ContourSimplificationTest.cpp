// Thinning of closed contours: straight and doubling-back points, tolerance simplification.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/ContourSimplification.h"

namespace {

using Points = std::vector<CONTOUR_POINT>;

CONTOUR* Add(CONTOUR_LAYER& layer, const Points& pts, bool closed = true)
{
    CONTOUR* c = AppendContour(&layer, int32_t(pts.size()), closed);
    for (size_t i = 0; i < pts.size(); ++i)
        c->points[i] = pts[i];
    return c;
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

Pairs AsPairs(const Points& pts)
{
    Pairs out;
    for (const CONTOUR_POINT& p : pts)
        out.emplace_back(p.x, p.y);
    return out;
}

Pairs Of(const CONTOUR* c)
{
    return AsPairs(Points(c->points, c->points + c->count));
}

} // namespace

TEST(ContourSimplification, TurningAngle)
{
    EXPECT_DOUBLE_EQ(ContourTurningAngle({0, 0}, {10, 0}, {20, 0}), 180.0);
    EXPECT_DOUBLE_EQ(ContourTurningAngle({0, 0}, {10, 0}, {0, 0}), 0.0);
    EXPECT_NEAR(ContourTurningAngle({0, 0}, {10, 0}, {10, 10}), 270.0, 1e-12);
    EXPECT_NEAR(ContourTurningAngle({0, 0}, {10, 0}, {10, -10}), 90.0, 1e-12);
}

TEST(ContourSimplification, StraightAndSpikePointsGo)
{
    CONTOUR_LAYER layer;
    // A square with a point in the middle of each side.
    CONTOUR* square = Add(layer, {{0, 0}, {0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}});
    // A square with a spike that doubles back from (100, 50) to (150, 50).
    CONTOUR* spike = Add(layer, {{200, 0}, {200, 100}, {300, 100}, {300, 50}, {350, 50}, {300, 50}, {300, 0}});
    // A triangle and a doubled-back pair: too few points would stay, so both are kept.
    CONTOUR* triangle = Add(layer, {{0, 0}, {10, 10}, {20, 0}});
    CONTOUR* flat = Add(layer, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    CONTOUR* const squareRecord = square;
    RemoveStraightPoints(&layer);
    EXPECT_EQ(layer.head, squareRecord);
    EXPECT_EQ(Of(square), AsPairs(Points{{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
    // The tip goes; both base points stay, each turning a corner of the contour as given.
    EXPECT_EQ(Of(spike), AsPairs(Points{{200, 0}, {200, 100}, {300, 100}, {300, 50}, {300, 50}, {300, 0}}));
    EXPECT_EQ(triangle->count, 3);
    EXPECT_EQ(flat->count, 4);
    ClearContourLayer(&layer);
}

TEST(ContourSimplification, ToleranceKeepsTurnsAndDrift)
{
    struct Case {
        const char* name;
        int32_t tolerance;
        Points in, out;
    };
    // A closed outline whose top side wanders by up to 3 units. The first point after each
    // sharp turn is kept (the turn exceeds 45 degrees); the other wandering points go while
    // their drift from the running line stays within the tolerance, forwards or backwards.
    const Points wavy = {{0, 0}, {0, 400}, {100, 403}, {200, 400}, {300, 402}, {400, 400}, {400, 0}};
    const Case cases[] = {
        {"tolerance 0 changes nothing", 0, wavy, wavy},
        {"negative tolerance changes nothing", -5, wavy, wavy},
        {"tolerance 10", 10, wavy, {{0, 0}, {0, 400}, {300, 402}, {400, 400}, {400, 0}}},
        {"tolerance 20", 20, wavy, {{0, 0}, {0, 400}, {100, 403}, {400, 400}, {400, 0}}},
        {"a triangle is never reduced", 1000, {{0, 0}, {500, 1}, {1000, 0}}, {{0, 0}, {500, 1}, {1000, 0}}},
        // Every turn here is 90 degrees: kept whatever the tolerance.
        {"sharp turns stay", 1000000, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CONTOUR_LAYER layer;
        CONTOUR* contour = Add(layer, c.in);
        SimplifyContours(c.tolerance, &layer);
        EXPECT_EQ(Of(contour), AsPairs(c.out));
        ClearContourLayer(&layer);
    }
}

TEST(ContourSimplification, GentleArcKeepsPointsWhereDriftExceedsTolerance)
{
    // An open arc of radius 10000 over 30 degrees in 1-degree steps (chords of 174.5): a
    // candidate k steps past the anchor leaves the running line by about 1.5 k (k + 1), so
    // with a tolerance of 20 about every third point is kept.
    Points arc;
    for (int i = 0; i <= 30; ++i) {
        const double a = i * 3.14159265358979323846 / 180;
        arc.push_back({int32_t(std::lround(10000 * std::cos(a))), int32_t(std::lround(10000 * std::sin(a)))});
    }
    CONTOUR_LAYER layer;
    CONTOUR* c = Add(layer, arc, false);
    SimplifyContour(20, c);
    const Pairs out = Of(c);
    ClearContourLayer(&layer);
    EXPECT_GE(out.size(), 9u);
    EXPECT_LE(out.size(), 17u);
    EXPECT_EQ(out.front(), std::make_pair(arc.front().x, arc.front().y));
    EXPECT_EQ(out.back(), std::make_pair(arc.back().x, arc.back().y));
    // Every dropped point lies within the tolerance (plus rounding) of the chord it fell on.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const CONTOUR_POINT a{out[i].first, out[i].second}, b{out[i + 1].first, out[i + 1].second};
        const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
        for (const CONTOUR_POINT& p : arc) {
            const double along = ((p.x - a.x) * double(b.x - a.x) + (p.y - a.y) * double(b.y - a.y)) / len;
            if (along <= 0 || along >= len)
                continue;
            const double off = std::fabs((p.x - a.x) * double(b.y - a.y) - (p.y - a.y) * double(b.x - a.x)) / len;
            EXPECT_LE(off, 20.0 + 1);
        }
    }
}
