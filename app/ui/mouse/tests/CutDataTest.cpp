// The cut data's own rules: closing a polyline, points entered in the model plane, and the
// view classes the dialog pages enable their top-view options by.
#include <gtest/gtest.h>

#include <vector>

#include "ui/mouse/construct/CutData.h"

namespace {

TEST(CutData, APolylineClosesFromThreePointsOnce)
{
    MCutData data;
    data.AddModelPoint(0, 0);
    data.AddModelPoint(100000, 0);
    data.ClosePolyline();
    EXPECT_EQ(data.modelPoints.size(), 2u) << "two points make no polygon";
    EXPECT_FALSE(data.closed);
    data.AddModelPoint(100000, 50000);
    data.ClosePolyline();
    ASSERT_EQ(data.modelPoints.size(), 4u);
    ASSERT_EQ(data.pixelPoints.size(), 4u);
    EXPECT_EQ(data.modelPoints.back().x, 0);
    EXPECT_EQ(data.modelPoints.back().y, 0);
    EXPECT_TRUE(data.closed);
    data.ClosePolyline();
    data.AddModelPoint(5, 5);
    EXPECT_EQ(data.modelPoints.size(), 4u) << "a closed polyline takes no more points";
}

TEST(CutData, ViewClassesFollowTheExactStandardAngles)
{
    const struct {
        double a, b, c;
        int32_t viewClass;
    } cases[] = {
        {0, 0, 0, 0},     {0, 180, 0, 1},  {-90, 0, 270, 2}, {-90, 0, 90, 3},
        {-90, 0, 0, 4},   {90, 180, 0, 5}, {0, 0, 0.0001, 6}, {-90, 0, 180, 6},
    };
    for (const auto& c : cases) {
        MCutData data;
        data.topView = true;
        EXPECT_EQ(data.ClassifyView(c.a, c.b, c.c), c.viewClass) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(data.topView, c.viewClass == 0);
    }
}

TEST(CutData, TheSectionGapPutsTheNewFacesWhereTheRunMovesThePlane)
{
    const struct {
        bool on;
        int32_t gap, direction;
        std::vector<double> offsets;
    } cases[] = {
        {true, 20000, 2, {10000, -10000}}, // half off each side
        {true, 20000, 0, {-20000}},        // all off the half behind the plane
        {true, 20000, 1, {20000}},         // all off the one in front
        {true, 0, 2, {}},
        {false, 20000, 0, {}},
        {true, 20000, -1, {}},
    };
    for (const auto& c : cases) {
        MCutData data;
        data.sectionClearanceOn = c.on;
        data.sectionClearance = c.gap;
        data.sectionClearanceDirection = c.direction;
        EXPECT_EQ(data.SectionClearanceOffsets(), c.offsets) << c.on << " " << c.gap << " " << c.direction;
    }
}

} // namespace
