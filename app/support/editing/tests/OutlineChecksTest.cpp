// The volume outline checks: simple and apart, clear of the border, inside it.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "OutlineChecksReference.h"
#include "support/editing/edit2d/OutlineChecks.h"

namespace {

using Edit2D::Outline;

// The four corners without a repeated first point: the edge from the last corner back to the first
// is implied.
Outline Square(LONG x, LONG y, LONG side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

TEST(OutlineChecks, DisjointOutlinesMayShareAVertexButNeverCross)
{
    // The edge from (0, 0) to (10, 10) meets the one from (10, 0) to (0, 10) at (5, 5), so this
    // ring crosses itself.
    const Outline figureEight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // offending is the index of the first outline of the failing pair, or -1 on a pass: squares 1
    // and 2 overlap and 1 is reported. Sharing a corner is allowed, but the triangle's vertex (10,
    // 5) lies inside the square's right edge and counts as a crossing.
    const struct {
        const char* name;
        std::vector<Outline> outlines;
        bool passed;
        int offending;
    } cases[] = {
        {"none", {}, true, -1},
        {"two apart", {Square(0, 0, 10), Square(20, 0, 10)}, true, -1},
        {"touching at a shared vertex", {Square(0, 0, 10), Square(10, 10, 10)}, true, -1},
        {"a figure eight", {Square(50, 50, 5), figureEight}, false, 1},
        {"the first of an overlapping pair", {Square(100, 100, 5), Square(0, 0, 10), Square(5, 5, 10)}, false, 1},
        {"a vertex on another's edge", {Square(0, 0, 10), {{10, 5}, {20, 0}, {20, 10}}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Edit2D::OutlineCheck check = Edit2D::CheckOutlinesDisjoint(c.outlines);
        EXPECT_EQ(check.passed, c.passed);
        EXPECT_EQ(check.offending, c.offending);
    }
}

TEST(OutlineChecks, OutlinesStayInsideTheBorderRegion)
{
    // An L-shaped border: its box also holds the square's corner it leaves out.
    const Outline ell = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    // As a second border ring inside the L, it takes its area out of the region.
    const Outline hole = Square(10, 10, 20);
    // clear asks only whether edges cross, contained also where the outline lies: the square at
    // (60, 60) crosses nothing, yet it is outside the L. An outline around the hole passes, since
    // its own ring is in the region. Without borders there is no region to be inside, but an empty
    // list of outlines still passes.
    const struct {
        const char* name;
        std::vector<Outline> outlines;
        std::vector<Outline> borders;
        bool clear, contained;
        int offending;
    } cases[] = {
        {"inside the L", {Square(60, 10, 10)}, {ell}, true, true, -1},
        {"in the corner the L leaves out", {Square(60, 60, 10)}, {ell}, true, false, 0},
        {"inside the hole", {Square(15, 15, 5)}, {ell, hole}, true, false, 0},
        {"beside the hole", {Square(35, 35, 5)}, {ell, hole}, true, true, -1},
        {"around the hole", {Square(5, 5, 30)}, {ell, hole}, true, true, -1},
        {"crossing the border", {Square(90, 10, 20)}, {ell}, false, false, 0},
        {"sharing the border's corner", {{{0, 0}, {10, 5}, {5, 10}}}, {ell}, true, true, -1},
        {"no border", {Square(0, 0, 5)}, {}, true, false, 0},
        {"nothing at all", {}, {}, true, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Edit2D::CheckOutlinesInsideBorder(c.outlines, c.borders).passed, c.clear);
        const Edit2D::OutlineCheck contained = Edit2D::CheckOutlinesContained(c.outlines, c.borders);
        EXPECT_EQ(contained.passed, c.contained);
        EXPECT_EQ(contained.offending, c.offending);
    }
}

// Jagged rings about random centres: some cross themselves or each other, some not.
std::vector<Outline> RandomRings(std::mt19937& random, int rings, int points)
{
    // The jitter can exceed the smallest radius: 200 - 400 = -200 puts a point on the far side of
    // the centre, one way in which rings come to cross themselves.
    std::uniform_int_distribution<int> centre(-3000, 3000), radius(200, 2000), jitter(-400, 400);
    std::vector<Outline> out;
    for (int r = 0; r < rings; ++r) {
        const int cx = centre(random), cy = centre(random), rr = radius(random);
        Outline ring;
        for (int k = 0; k < points; ++k) {
            const double a = 6.283185307179586 * k / points;
            // x and y draw their jitter separately, and the braces fix the order of the two draws,
            // so a seed repeats its rings.
            ring.push_back(POINT{LONG(cx + std::lround((rr + jitter(random)) * std::cos(a))),
                                 LONG(cy + std::lround((rr + jitter(random)) * std::sin(a)))});
        }
        out.push_back(ring);
    }
    return out;
}

TEST(OutlineChecks, TheSweepAgreesWithEveryPairTestedInOrder)
{
    std::mt19937 random(208);
    int failures = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        // The remainders vary the sizes from trial to trial: 1 to 4 outlines of 3 to 31 points,
        // against 0 to 2 borders of 4 to 20 points. Every third trial has no border at all.
        const std::vector<Outline> outlines = RandomRings(random, 1 + trial % 4, 3 + trial % 29);
        const std::vector<Outline> borders = RandomRings(random, trial % 3, 4 + trial % 17);
        const Edit2D::OutlineCheck swept = Edit2D::CheckOutlinesDisjoint(outlines);
        const Edit2D::OutlineCheck pairs = outlinecheckref::Disjoint(outlines);
        EXPECT_EQ(swept.passed, pairs.passed);
        // The index must agree as well as the answer, so the sweep may not simply report the first
        // crossing it comes upon.
        EXPECT_EQ(swept.offending, pairs.offending);
        const Edit2D::OutlineCheck sweptBorder = Edit2D::CheckOutlinesInsideBorder(outlines, borders);
        const Edit2D::OutlineCheck pairsBorder = outlinecheckref::InsideBorder(outlines, borders);
        EXPECT_EQ(sweptBorder.passed, pairsBorder.passed);
        EXPECT_EQ(sweptBorder.offending, pairsBorder.offending);
        // Counted from the reference, so the limits below describe the random cases and not the
        // sweep.
        failures += pairs.passed ? 0 : 1;
    }
    EXPECT_GT(failures, 20) << "the cases cover crossings";
    EXPECT_LT(failures, 180) << "and simple rings";
}

TEST(OutlineChecks, PointInRingFarOut)
{
    // The sides are 2^32 - 1 long, more than a 32-bit LONG holds, so differences of coordinates
    // need a wider type.
    const Outline huge = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    EXPECT_TRUE(Edit2D::PointInRing(POINT{0, 0}, huge));
    EXPECT_TRUE(Edit2D::PointInRing(POINT{INT32_MAX - 1, INT32_MAX - 1}, huge));
    EXPECT_FALSE(Edit2D::PointInRing(POINT{5, 5}, Square(10, 10, 10)));
}

} // namespace
