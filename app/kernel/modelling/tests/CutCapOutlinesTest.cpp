#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "kernel/modelling/profilecut/CutCapOutlines.h"

namespace {

struct XY {
    double x, y;
};

std::vector<CapVertex> Ring(const std::vector<XY>& points)
{
    std::vector<CapVertex> out;
    for (const XY& p : points)
        out.push_back({p.x, p.y, nullptr, 0});
    return out;
}

// Crossing points stand for no mesh point here.
CutCapOutlines Outlines()
{
    return CutCapOutlines([](MStlPoint*, MStlPoint*, double) { return static_cast<MStlPoint*>(nullptr); });
}

double TotalArea(const CutCapOutlines& o)
{
    double a = 0;
    for (const CapRing& r : o.Rings())
        a += CutCapOutlines::Area(r);
    return a;
}

// Clockwise (with y up) rings, as the material on the right makes them.
const std::vector<XY> square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
const std::vector<XY> hole = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};

TEST(CutCapOutlines, HolesAreCutAwayThroughTheirMiddle)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> rings;
        size_t pieces;
        double area;
        std::vector<double> cutAt;
    };
    const Case cases[] = {
        {"one hole", {square, hole}, 2, 100.0 * 100 - 40.0 * 40, {50}},
        {"two holes side by side",
         {{{0, 0}, {0, 100}, {300, 100}, {300, 0}}, hole, {{130, 30}, {170, 30}, {170, 70}, {130, 70}}},
         3,
         300.0 * 100 - 2 * 40.0 * 40,
         {50, 150}},
        {"no hole", {square}, 1, 100.0 * 100, {}},
        {"two points are no ring", {square, {{10, 10}, {20, 20}}}, 1, 100.0 * 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutCapOutlines o = Outlines();
        for (const auto& r : c.rings)
            o.AddRing(Ring(r));
        o.SplitAtHoles();
        EXPECT_EQ(o.Rings().size(), c.pieces);
        EXPECT_DOUBLE_EQ(TotalArea(o), c.area);
        for (const CapRing& r : o.Rings()) {
            EXPECT_GT(CutCapOutlines::Area(r), 0); // no hole left
            for (const CapVertex& v : r) {
                // Every point is one of the rings' or lies on a cut line.
                bool known = false;
                for (const auto& ring : c.rings)
                    for (const XY& p : ring)
                        known = known || (p.x == v.x && p.y == v.y);
                for (const double x : c.cutAt)
                    known = known || v.x == x;
                EXPECT_TRUE(known) << v.x << " " << v.y;
            }
        }
    }
}

TEST(CutCapOutlines, LongRingsAreHalvedUntilShortEnough)
{
    // 1200 points round a flat ellipse, clockwise: wider than high, so the first cut is
    // upright through the middle.
    std::vector<XY> ellipse;
    for (int i = 0; i < 1200; ++i) {
        const double a = -2 * M_PI * i / 1200;
        ellipse.push_back({500 + 500 * std::cos(a), 50 + 50 * std::sin(a)});
    }
    CutCapOutlines o = Outlines();
    o.AddRing(Ring(ellipse));
    const double area = TotalArea(o);
    ASSERT_GT(area, 0);
    ASSERT_TRUE(o.SplitAt(0, 500, 0));
    ASSERT_EQ(o.Rings().size(), 2u);
    for (const CapRing& r : o.Rings())
        EXPECT_LE(r.size(), 603u);
    o.LimitPoints(500);
    EXPECT_GE(o.Rings().size(), 3u);
    for (const CapRing& r : o.Rings()) {
        EXPECT_LE(r.size(), 500u);
        EXPECT_GT(CutCapOutlines::Area(r), 0);
    }
    EXPECT_NEAR(TotalArea(o), area, 1e-9 * area);
}

TEST(CutCapOutlines, CutsThatDivideNothing)
{
    // A line beside the ring, along one of its sides, or through a corner only: nothing
    // is divided, and a ring that cannot be halved is left as it is.
    struct Case {
        const char* name;
        int axis;
        double value;
    };
    const Case cases[] = {{"beside", 0, 150}, {"along a side", 0, 100}, {"through the bottom", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutCapOutlines o = Outlines();
        o.AddRing(Ring(square));
        EXPECT_FALSE(o.SplitAt(c.axis, c.value));
        ASSERT_EQ(o.Rings().size(), 1u);
        EXPECT_EQ(o.Rings()[0].size(), 4u);
    }
    CutCapOutlines o = Outlines();
    o.AddRing(Ring(std::vector<XY>(600, XY{5, 5})));
    o.LimitPoints(500);
    EXPECT_EQ(o.Rings().size(), 1u);
}

} // namespace
