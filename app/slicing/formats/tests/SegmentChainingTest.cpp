#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "slicing/formats/SegmentChaining.h"

namespace {

struct Seg {
    int32_t x1, y1, x2, y2;
};

// A layer record whose vector list holds the segments as one run, or `runs` runs.
struct Record {
    LIST_CONTOUR list;
    explicit Record(const std::vector<Seg>& segs, int32_t z = 0, size_t runs = 1)
    {
        InitListContour(&list);
        list.value = z;
        const size_t per = (segs.size() + runs - 1) / std::max<size_t>(runs, 1);
        for (size_t start = 0; start < segs.size(); start += per) {
            std::vector<int32_t> ints;
            for (size_t i = start; i < std::min(segs.size(), start + per); ++i)
                ints.insert(ints.end(), {segs[i].x1, segs[i].y1, segs[i].x2, segs[i].y2});
            EXPECT_TRUE(AddPolyline(&list.polylines, ints.data(), int32_t(ints.size()), 2));
        }
        UpdateListContourBounds(&list);
    }
    ~Record() { ClearListContour(&list); }
};

std::vector<std::pair<int32_t, int32_t>> Points(const ChainedPolyline& p)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const CONTOUR_POINT& q : p.points)
        out.emplace_back(q.x, q.y);
    return out;
}

// The ring's points from its smallest point on, in the direction of its smaller neighbour.
std::vector<std::pair<int32_t, int32_t>> Canonical(std::vector<std::pair<int32_t, int32_t>> ring)
{
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    if (ring.size() > 2 && ring.back() < ring[1])
        std::reverse(ring.begin() + 1, ring.end());
    return ring;
}

TEST(SegmentChaining, SquareInAnyOrderAndDirectionBecomesOneClosedPolyline)
{
    const std::vector<Seg> square = {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}};
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    std::vector<int> order = {0, 1, 2, 3};
    do {
        for (int flips = 0; flips < 16; ++flips) {
            std::vector<Seg> segs;
            for (int i : order) {
                Seg s = square[size_t(i)];
                if (flips & (1 << i))
                    s = {s.x2, s.y2, s.x1, s.y1};
                segs.push_back(s);
                if (i == 2)
                    segs.push_back({5, 5, 5, 5}); // zero length: adds nothing
            }
            Record r(segs, 77);
            PolylineStore store;
            BuildPolylinesFromSegments(store, r.list);
            ASSERT_EQ(store.closed.size(), 1u);
            EXPECT_TRUE(store.open.empty());
            EXPECT_TRUE(store.closed[0].closed);
            EXPECT_EQ(Canonical(Points(store.closed[0])), expected);
            EXPECT_EQ(store.height, 77);
            EXPECT_EQ(store.closed[0].bounds.maxX, 10);
            EXPECT_EQ(store.closed[0].bounds.minY, 0);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(SegmentChaining, TouchingCollinearSegmentsStayOpenAndZeroLengthVanishes)
{
    Record r({{10, 0, 20, 0}, {3, 3, 3, 3}, {0, 0, 10, 0}});
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    ASSERT_EQ(store.open.size(), 1u);
    EXPECT_TRUE(store.closed.empty());
    EXPECT_EQ(Points(store.open[0]), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {10, 0}, {20, 0}}));
    CloseGapsInSteps(store, 15, 3);
    ASSERT_EQ(store.open.size(), 1u);
    EXPECT_EQ(store.open[0].points.size(), 3u);

    Record nothing({{1, 1, 1, 1}, {2, 2, 2, 2}});
    BuildPolylinesFromSegments(store, nothing.list);
    EXPECT_TRUE(store.open.empty());
    EXPECT_TRUE(store.closed.empty());
}

// Segments meeting only at the ends of several chains, in several runs: what a cut layer of
// many rings gives, shuffled.
TEST(SegmentChaining, ManyShuffledRingsChainWithoutGaps)
{
    std::vector<Seg> segs;
    for (int32_t k = 0; k < 3000; ++k) {
        const int32_t x = (k % 60) * 100, y = (k / 60) * 100;
        const int32_t n = 3 + k % 5;
        std::vector<std::pair<int32_t, int32_t>> ring;
        for (int32_t i = 0; i < n; ++i)
            ring.emplace_back(x + int32_t(40 * std::cos(i * 6.283185307 / n)), y + int32_t(40 * std::sin(i * 6.283185307 / n)));
        for (int32_t i = 0; i < n; ++i) {
            auto a = ring[size_t(i)], b = ring[size_t((i + 1) % n)];
            segs.push_back((i + k) % 3 ? Seg{a.first, a.second, b.first, b.second} : Seg{b.first, b.second, a.first, a.second});
        }
    }
    std::mt19937 random(7);
    std::shuffle(segs.begin(), segs.end(), random);
    Record r(segs, 0, 7);
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    EXPECT_TRUE(store.open.empty());
    ASSERT_EQ(store.closed.size(), 3000u);
    size_t points = 0;
    for (const ChainedPolyline& p : store.closed)
        points += p.points.size();
    EXPECT_EQ(points, segs.size());
}

// A circle cut into pieces with small gaps between them, shuffled: joined across the gaps
// into one closed polyline when the gap allows it, left alone when it does not.
TEST(SegmentChaining, GapsClosedBetweenPiecesOfARing)
{
    const int n = 4000;
    const double radius = 1000000;
    std::vector<Seg> segs;
    auto at = [&](double a) {
        return std::pair<int32_t, int32_t>(int32_t(std::lround(radius * std::cos(a))), int32_t(std::lround(radius * std::sin(a))));
    };
    const double step = 6.283185307179586 / n, shift = 3.0 / radius; // gaps of about 6 units
    for (int i = 0; i < n; ++i) {
        auto a = at(i * step + shift), b = at((i + 1) * step - shift);
        segs.push_back(i % 2 ? Seg{a.first, a.second, b.first, b.second} : Seg{b.first, b.second, a.first, a.second});
    }
    std::mt19937 random(11);
    std::shuffle(segs.begin(), segs.end(), random);
    Record r(segs);
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    ASSERT_EQ(store.open.size(), size_t(n));
    CloseGapsInSteps(store, 3, 1);
    EXPECT_EQ(store.open.size(), size_t(n));
    CloseGapsInSteps(store, 8, 2);
    EXPECT_TRUE(store.open.empty());
    ASSERT_EQ(store.closed.size(), 1u);
    EXPECT_EQ(store.closed[0].points.size(), size_t(2 * n));
    // Every point follows its neighbour around the circle: no piece joined out of place.
    const std::deque<CONTOUR_POINT>& pts = store.closed[0].points;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CONTOUR_POINT a = pts[i], b = pts[(i + 1) % pts.size()];
        EXPECT_LT(std::hypot(double(a.x) - b.x, double(a.y) - b.y), 2 * radius * std::sin(step / 2) + 1) << i;
    }
}

// Ends at the corners of a square: each has two nearest ends equally far, so none is joined;
// one corner moved makes its pair unambiguous.
TEST(SegmentChaining, EquidistantEndsAreNotJoined)
{
    const std::vector<Seg> corners = {
        {0, 0, -100, -100}, {10, 0, 110, -100}, {10, 10, 110, 110}, {0, 10, -100, 110}};
    Record r(corners);
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    CloseGapsUpTo(store, 12.f);
    EXPECT_EQ(store.open.size(), 4u);

    std::vector<Seg> moved = corners;
    moved[1] = {9, 0, 109, -100}; // 9 from the first corner, about 10.05 from the third
    Record r2(moved);
    BuildPolylinesFromSegments(store, r2.list);
    CloseGapsUpTo(store, 12.f);
    ASSERT_EQ(store.open.size(), 2u);
    for (const ChainedPolyline& p : store.open)
        EXPECT_EQ(p.points.size(), 4u);
}

TEST(SegmentChaining, ShortPolylinesRemovedPerSet)
{
    // Closed square of side 10 (30 without the closing side), open lines of 5 and 20.
    Record r({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0},
              {100, 0, 105, 0}, {200, 0, 210, 0}, {210, 0, 220, 0}});
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    ASSERT_EQ(store.open.size(), 2u);
    ASSERT_EQ(store.closed.size(), 1u);
    RemoveShortPolylines(store, 10, PolylineSet::Open);
    ASSERT_EQ(store.open.size(), 1u);
    EXPECT_EQ(store.open[0].points.front().x, 200);
    EXPECT_EQ(RemoveShortPolylines(store, 30, PolylineSet::Closed), 30.0);
    EXPECT_EQ(store.closed.size(), 1u);
    RemoveShortPolylines(store, 31, PolylineSet::Closed);
    EXPECT_TRUE(store.closed.empty());
    EXPECT_EQ(store.open.size(), 1u);
}

TEST(SegmentChaining, PolylinesWrittenBackAsContoursAndVectorRuns)
{
    Record r({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {50, 50, 60, 50}, {60, 50, 60, 70}}, 5);
    PolylineStore store;
    BuildPolylinesFromSegments(store, r.list);
    Record target({});
    ClearPolylineList(&target.list.polylines);
    // What the record holds already stays in front.
    ASSERT_NE(AppendContour(&target.list.contours, 0, false), nullptr);
    ASSERT_TRUE(ConvertPolylinesToLayerData(store, target.list));
    ASSERT_EQ(target.list.contours.count, 2);
    const CONTOUR* c = target.list.contours.head->next;
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->closed, 1);
    EXPECT_EQ(c->kind, 1);
    ASSERT_EQ(target.list.polylines.count, 1);
    const POLYLINE* run = target.list.polylines.head;
    EXPECT_EQ(run->value, 1);
    ASSERT_EQ(run->count, 8);
    std::vector<int32_t> ints(run->data, run->data + 8);
    const std::vector<int32_t> forward = {50, 50, 60, 50, 60, 50, 60, 70};
    const std::vector<int32_t> backward = {60, 70, 60, 50, 60, 50, 50, 50};
    EXPECT_TRUE(ints == forward || ints == backward);
    EXPECT_EQ(target.list.maxX, 60);
    EXPECT_EQ(target.list.maxY, 70);

    // An empty store changes nothing.
    PolylineStore empty;
    ASSERT_TRUE(ConvertPolylinesToLayerData(empty, target.list));
    EXPECT_EQ(target.list.contours.count, 2);
    EXPECT_EQ(target.list.polylines.count, 1);
}

} // namespace
