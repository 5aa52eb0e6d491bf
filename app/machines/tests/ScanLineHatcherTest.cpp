// Scan-line hatching: where the lines start, vertices and edges along the lines, turned
// frames, spacing 0, unsorted input against a plain per-line count, and the grid function.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "machines/hatching/ScanLineHatcher.h"

namespace {

using Segment = HatchLines::Segment;
using Ring = std::vector<std::pair<int32_t, int32_t>>;

std::vector<Segment> Hatch(const std::vector<Ring>& rings, int32_t spacing, int32_t offset = 0,
                           int32_t mode = HatchLines::NoTurn, HatchLines* keep = nullptr)
{
    HatchLines local;
    HatchLines& out = keep ? *keep : local;
    out.SetRotationMode(mode);
    ScanLineHatcher hatcher(out);
    hatcher.Begin(offset, spacing);
    for (const Ring& r : rings) {
        for (const auto& [x, y] : r)
            hatcher.AddPoint(x, y);
        hatcher.EndContour();
    }
    hatcher.Finish();
    std::vector<Segment> s = out.segments;
    std::sort(s.begin(), s.end(), [](const Segment& a, const Segment& b) {
        return std::tie(a.position, a.first) < std::tie(b.position, b.first);
    });
    return s;
}

const Ring kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(ScanLineHatcher, SquareVertexAndParallelEdges)
{
    struct Case {
        const char* name;
        std::vector<Ring> rings;
        int32_t spacing, offset;
        std::vector<Segment> expected;
    };
    const Case cases[] = {
        {"square, lines from -8", {kSquare}, 4, 0, {{0, 0, 10}, {4, 0, 10}, {8, 0, 10}}},
        {"offset shifts the grid", {kSquare}, 4, 1, {{1, 0, 10}, {5, 0, 10}, {9, 0, 10}}},
        // An offset outside [0, spacing) stands for the same grid.
        {"offset past the spacing", {kSquare}, 4, 1001, {{1, 0, 10}, {5, 0, 10}, {9, 0, 10}}},
        {"negative offset", {kSquare}, 4, -3, {{1, 0, 10}, {5, 0, 10}, {9, 0, 10}}},
        // The line at x = 5 passes the vertex (5, 10): counted once, so the pair survives.
        {"through a vertex", {{{0, 0}, {10, 0}, {5, 10}}}, 5, 0, {{0, 0, 0}, {5, 0, 10}}},
        // The edges at x = 0 and x = 10 lie on lines: they add nothing.
        {"edges on the lines", {kSquare}, 10, 0, {{0, 0, 10}}},
        {"hole: even-odd", {kSquare, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, 5, 0, {{0, 0, 10}, {5, 0, 3}, {5, 7, 10}}},
        {"negative coordinates", {{{-10, -10}, {-2, -10}, {-2, -4}, {-10, -4}}}, 4, 0, {{-8, -10, -4}, {-4, -10, -4}}},
        {"spacing 0", {kSquare}, 0, 0, {}},
        {"negative spacing", {kSquare}, -4, 0, {}},
        {"one point", {{{5, 5}}}, 1, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hatch(c.rings, c.spacing, c.offset), c.expected) << c.name;

    // The box of the turned points, and a spacing of 0 clears what the last run left.
    HatchLines kept;
    EXPECT_EQ(Hatch({kSquare}, 4, 0, HatchLines::NoTurn, &kept).size(), 3u);
    EXPECT_EQ(kept.minX, 0);
    EXPECT_EQ(kept.maxY, 10);
    EXPECT_TRUE(Hatch({kSquare}, 0, 0, HatchLines::NoTurn, &kept).empty());

    // Finish closes a last contour handed without its EndContour.
    ScanLineHatcher hatcher(kept);
    hatcher.Begin(0, 5);
    for (const auto& [x, y] : Ring{{0, 0}, {10, 0}, {5, 10}})
        hatcher.AddPoint(x, y);
    hatcher.Finish();
    EXPECT_EQ(kept.segments, (std::vector<Segment>{{0, 0, 0}, {5, 0, 10}}));
}

TEST(ScanLineHatcher, TurnedFrames)
{
    HatchLines lines;
    lines.SetRotationMode(HatchLines::QuarterTurn);
    int32_t x = 3, y = 7;
    lines.Rotate(x, y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 3);
    // Turned by a quarter, the square spans -10 to 0 across the lines: positions -8 and -4
    // (y = 8 and 4); 0 is the end of the half-open span.
    const std::vector<Segment> turned = Hatch({kSquare}, 4, 0, HatchLines::QuarterTurn);
    EXPECT_EQ(turned, (std::vector<Segment>{{-8, 0, 10}, {-4, 0, 10}}));

    lines.SetRotationAngle(90);
    x = 1000, y = 0;
    lines.Rotate(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1000);
    EXPECT_EQ(lines.rotationMode, HatchLines::AnyAngle);
    // Coordinates that leave the int32 range saturate instead of wrapping.
    lines.SetRotationMode(HatchLines::QuarterTurn);
    x = 0, y = INT32_MIN;
    lines.Rotate(x, y);
    EXPECT_EQ(x, INT32_MAX);
}

// Every line crossed by counting each edge's crossing directly: the reference the sweep
// must match on many random rings handed over in random order.
std::vector<Segment> PerLine(const std::vector<Ring>& rings, int32_t spacing, int32_t lo, int32_t hi)
{
    std::vector<Segment> out;
    for (int64_t r = (int64_t(lo) / spacing - 2) * spacing; r <= hi; r += spacing) {
        std::vector<int64_t> v;
        for (const Ring& ring : rings)
            for (size_t i = 0; i < ring.size(); ++i) {
                auto [x0, y0] = ring[i];
                auto [x1, y1] = ring[(i + 1) % ring.size()];
                if (x0 > x1) {
                    std::swap(x0, x1);
                    std::swap(y0, y1);
                }
                if (x0 <= r && r < x1)
                    v.push_back((int64_t(y0) * (x1 - x0) + (r - x0) * int64_t(y1 - y0)) / (x1 - x0));
            }
        std::sort(v.begin(), v.end());
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            out.push_back({int32_t(r), int32_t(v[i]), int32_t(v[i + 1])});
    }
    std::sort(out.begin(), out.end(), [](const Segment& a, const Segment& b) {
        return std::tie(a.position, a.first) < std::tie(b.position, b.first);
    });
    return out;
}

TEST(ScanLineHatcher, RandomRingsMatchACountPerLine)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> coordinate(-2000, 2000);
    std::vector<Ring> rings;
    for (int r = 0; r < 40; ++r) {
        Ring ring;
        for (int k = 0; k < 3 + r % 9; ++k)
            ring.push_back({coordinate(random), coordinate(random)});
        rings.push_back(ring);
    }
    for (int32_t spacing : {3, 7, 250})
        EXPECT_EQ(Hatch(rings, spacing), PerLine(rings, spacing, -2000, 2000)) << spacing;

    // Extreme coordinates: the interpolation stays exact (truncated toward zero as a whole).
    const std::vector<Ring> wide = {{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN + 5}, {INT32_MAX, INT32_MAX}}};
    const int32_t q = 1 << 30;
    EXPECT_EQ(Hatch(wide, q), (std::vector<Segment>{{INT32_MIN, INT32_MIN, INT32_MIN},
                                                     {-q, INT32_MIN + 2, -q},
                                                     {0, INT32_MIN + 3, 0},
                                                     {q, INT32_MIN + 4, q}}));
}

TEST(ScanLineHatcher, NextGridValue)
{
    struct Case {
        int32_t a, step, phase, expected;
    };
    for (const Case c : {Case{-15, 10, 3, -7}, Case{-5, 10, 3, 3}, Case{14, 10, 3, 23}, Case{3, 10, 3, 3},
                         Case{-7, 10, 3, -7}, Case{2, 10, 3, 3}, Case{0, 10, 0, 0}, Case{-1, 10, 0, 0},
                         Case{INT32_MAX, 10, 3, INT32_MAX}, Case{5, 0, 3, 5}, Case{14, 10, 13, 23}})
        EXPECT_EQ(NextGridValue(c.a, c.step, c.phase), c.expected) << c.a << " " << c.step << " " << c.phase;
}

} // namespace
