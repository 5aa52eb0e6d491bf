/*
 * Compares the scan line sweep with a direct test of every edge, then checks hatching for segment
 * counts, directions, end points and refusals. The sweep test works on loose random edges with an
 * owner number each. The hatching tests fill a ListHolder with boxes and read back the segments
 * that HatchContourList appends to a vector, relying on their order from line to line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/polygon2d/ScanLines.h"

namespace {

// Ties the list to the scope, so that it is also cleared when a failed ASSERT leaves the test
// early.
struct ListHolder {
    LIST_CONTOUR list;
    ListHolder() { InitListContour(&list); }
    ~ListHolder() { ClearListContour(&list); }
    void Add(std::vector<CONTOUR_POINT> points, bool closed = true)
    {
        CONTOUR* c = AppendContour(&list.contours, int32_t(points.size()), closed);
        std::copy(points.begin(), points.end(), c->points);
    }
};

// Outer boxes and holes run the same way round here, so a hole has to be recognised by its place,
// not by its direction.
std::vector<CONTOUR_POINT> Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

} // namespace

// The sweep gives every line exactly the crossings a plain test of every edge gives.
TEST(ScanLineSweep, MatchesTestingEveryEdge)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-50, 50);
    std::vector<ScanEdge> edges;
    // The index as owner tells apart edges that cross a line at the same place.
    for (uint32_t i = 0; i < 400; ++i)
        edges.push_back({double(coordinate(random)), double(coordinate(random)), double(coordinate(random)),
                         double(coordinate(random)), i});
    ScanLineSweep sweep(edges);
    for (double line = -60; line <= 60; line += 0.5) {
        std::vector<std::pair<double, uint32_t>> expected, got;
        for (const ScanEdge& e : edges)
            if (std::min(e.a0, e.a1) <= line && line < std::max(e.a0, e.a1))
                expected.emplace_back(e.b0 + (line - e.a0) / (e.a1 - e.a0) * (e.b1 - e.b0), e.owner);
        std::sort(expected.begin(), expected.end());
        for (const ScanCrossing& c : sweep.Advance(line))
            got.emplace_back(c.at, c.owner);
        // Only the expected list was sorted: the sweep itself must deliver crossings by position,
        // then owner, with identical doubles.
        ASSERT_EQ(got, expected) << "line " << line;
    }
}

TEST(HatchContourList, AlongBothAxesWithHoles)
{
    ListHolder h;
    h.Add(Box(0, 0, 10000, 10000));
    h.Add(Box(4000, 4500, 6000, 5500)); // a hole across the line y = 5000
    // An open contour bounds no area, so it must not change the counts below.
    h.Add({{0, 0}, {20000, 20000}}, false);

    std::vector<HatchSegment> along;
    ASSERT_TRUE(HatchContourList(h.list, 1, 0, 1000, along));
    // Lines y = 0 .. 9000 (the top edge is outside the half-open range); y = 5000 in two.
    ASSERT_EQ(along.size(), 11u);
    for (const HatchSegment& s : along) {
        EXPECT_EQ(s.y1, s.y2);
        EXPECT_EQ(s.y1 % 1000, 0);
        EXPECT_LT(s.x1, s.x2);
    }
    EXPECT_EQ(along[0].x1, 0);
    EXPECT_EQ(along[0].x2, 10000);
    // The lines y = 0 to 4000 give one segment each, so index 5 is the part left of the hole and
    // index 6 the part right of it.
    EXPECT_EQ(along[5].y1, 5000);
    EXPECT_EQ(along[5].x2, 4000);
    EXPECT_EQ(along[6].x1, 6000);

    // Turned a quarter: (1, 0) becomes (0, -1), lines x = const running downwards.
    std::vector<HatchSegment> across;
    ASSERT_TRUE(HatchContourList(h.list, 0, -1, 1000, across));
    // x = 0 .. 9000; x = 4000 (the hole's left side lies in its range) and 5000 in two.
    ASSERT_EQ(across.size(), 12u);
    for (const HatchSegment& s : across) {
        EXPECT_EQ(s.x1, s.x2);
        EXPECT_GT(s.y1, s.y2);
    }
}

TEST(HatchContourList, DiagonalSegmentsEndOnTheOutline)
{
    ListHolder h;
    h.Add(Box(0, 0, 10000, 10000));
    std::vector<HatchSegment> out;
    ASSERT_TRUE(HatchContourList(h.list, 1, 1, 1000, out));
    ASSERT_FALSE(out.empty());
    auto onOutline = [](int32_t x, int32_t y) {
        return std::abs(x) <= 1 || std::abs(y) <= 1 || std::abs(x - 10000) <= 1 || std::abs(y - 10000) <= 1;
    };
    for (const HatchSegment& s : out) {
        // Ends are whole numbers, so each span may be off by 1 and their difference by 2.
        EXPECT_NEAR(s.x2 - s.x1, s.y2 - s.y1, 2);
        EXPECT_TRUE(onOutline(s.x1, s.y1) && onOutline(s.x2, s.y2));
    }
}

TEST(HatchContourList, RefusesWhatItCannotHatch)
{
    ListHolder h;
    std::vector<HatchSegment> out;
    EXPECT_TRUE(HatchContourList(h.list, 1, 0, 1000, out)) << "nothing to hatch is no error";
    // The corners still fit int32_t, but the side of 4,000,000,000 does not.
    h.Add(Box(-2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_FALSE(HatchContourList(h.list, 1, 0, 0, out));
    EXPECT_FALSE(HatchContourList(h.list, 0, 0, 1000, out));
    EXPECT_FALSE(HatchContourList(h.list, 1, 0, 1, out)) << "four thousand million lines";
    EXPECT_TRUE(out.empty());
}
