// The grid operator: the sheared lattice over a region, snapped to the spacing, cut to
// the region, with every inner grid line as a pair of opposite lines of winding 0.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include "PolygonBooleanSupport.h"
#include "kernel/polygon2d/M2dGridOperator.h"

using namespace booltest;

namespace {

using Segment = std::pair<XY, XY>;

struct RegionGrid : M2dGridOperator {
    MIntBorder region;
    bool taken = false;
    void AddRegion() override { AddBorder(false, region, false, true); }
    void TakeResult() override { taken = true; }

    std::multiset<Segment> Lines()
    {
        std::multiset<Segment> s;
        for (M2dGraphLine* l : LinesOf(*this)) {
            EXPECT_EQ(l->winding, 0);
            EXPECT_TRUE(l->state & M2dGraphLine::WINDING_KNOWN);
            EXPECT_FALSE(l->IsMarked());
            s.insert({{l->start->x, l->start->y}, {l->end->x, l->end->y}});
        }
        return s;
    }
};

// Lines that come with an opposite twin, one entry per pair.
std::set<Segment> Twinned(const std::multiset<Segment>& lines)
{
    std::set<Segment> out;
    for (const Segment& s : lines)
        if (lines.count({s.second, s.first}) && s.first < s.second)
            out.insert(s);
    return out;
}

} // namespace

TEST(M2dGridOperator, RegionSmallerThanACell)
{
    RegionGrid g;
    g.spacingU = g.spacingV = 10000;
    AddRing(g.region, Square(1000, 1000, 2000));
    ASSERT_TRUE(g.Build());
    EXPECT_TRUE(g.taken);
    EXPECT_EQ(g.minU, 0);
    EXPECT_EQ(g.maxU, 10000);
    EXPECT_EQ(g.minV, 0);
    EXPECT_EQ(g.maxV, 10000);
    const auto lines = g.Lines();
    // Only the diagonal from (0, 0) to (5000, 10000) crosses the square, from (1000, 2000)
    // to (1500, 3000); the boundary is kept, cut where the diagonal meets it.
    EXPECT_EQ(Twinned(lines), (std::set<Segment>{{{1000, 2000}, {1500, 3000}}}));
    EXPECT_EQ(lines.size(), 2u + 6u);
    for (const Segment& s : lines) {
        if (Twinned(lines).count(s) || Twinned(lines).count({s.second, s.first}))
            continue;
        const bool onBoundary = s.first.first == s.second.first ? (s.first.first == 1000 || s.first.first == 3000)
                                                                 : (s.first.second == s.second.second &&
                                                                    (s.first.second == 1000 || s.first.second == 3000));
        EXPECT_TRUE(onBoundary);
    }
}

TEST(M2dGridOperator, RangeSnapsOutwardToTheSpacing)
{
    RegionGrid g;
    g.spacingU = g.spacingV = 10000;
    g.AddPoint(-15000, 0);
    g.AddPoint(-14000, 25000);
    g.ComputeGridRange();
    EXPECT_EQ(g.minU, -20000); // u = x + y / 2
    EXPECT_EQ(g.maxU, 0);
    EXPECT_EQ(g.minV, 0);
    EXPECT_EQ(g.maxV, 30000);

    RegionGrid bad;
    bad.spacingU = 0;
    AddRing(bad.region, Square(0, 0, 100));
    EXPECT_FALSE(bad.Build());
    EXPECT_FALSE(bad.taken);
    RegionGrid huge;
    huge.spacingU = huge.spacingV = 1;
    AddRing(huge.region, Square(0, 0, 1000000000));
    EXPECT_FALSE(huge.Build());
}

TEST(M2dGridOperator, CellsWithAndWithoutDiagonals)
{
    for (const bool noDiagonals : {false, true}) {
        SCOPED_TRACE(noDiagonals);
        RegionGrid g;
        g.spacingU = g.spacingV = 100;
        g.noDiagonals = noDiagonals;
        AddRing(g.region, Square(-250, -250, 500));
        ASSERT_TRUE(g.Build());
        const auto lines = g.Lines();
        const auto inner = Twinned(lines);
        EXPECT_FALSE(inner.empty());
        bool sawDiagonal = false;
        for (const Segment& s : inner) {
            const int32_t dx = s.second.first - s.first.first, dy = s.second.second - s.first.second;
            // Rows are horizontal, columns run along (-1, 2), diagonals along (1, 2).
            const bool row = dy == 0, column = 2 * dx == -dy, diagonal = 2 * dx == dy;
            EXPECT_TRUE(row || column || diagonal) << dx << "," << dy;
            sawDiagonal = sawDiagonal || diagonal;
        }
        EXPECT_EQ(sawDiagonal, !noDiagonals);
        // Every line has its twin or lies on the region's boundary.
        for (const Segment& s : lines) {
            if (lines.count({s.second, s.first}))
                continue;
            const bool onBoundary = (s.first.first == s.second.first && std::abs(s.first.first) == 250) ||
                                    (s.first.second == s.second.second && std::abs(s.first.second) == 250);
            EXPECT_TRUE(onBoundary);
        }
    }
}
