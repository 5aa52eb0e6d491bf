/*
 * Checks that a docking state taken on one screen size is carried over to the current one: corners
 * scale in proportion, bar sizes stay, and a rectangle that would stick out is moved back inside.
 */
#include <gtest/gtest.h>

#include "platform/mfc/CDockState.h"
#include "platform/win/system/SystemFacts.h"

namespace {

TEST(DockState, PositionsScaleFromTheScreenTheyWereTakenOnAndStayOnTheCurrentOne)
{
    // Fixes the current screen at exactly twice the 960 x 540 set further down, so coordinates
    // double. The tables are reset at the end of the test.
    hvn::win::SetSystemMetricForTesting(SM_CXSCREEN, 1920);
    hvn::win::SetSystemMetricForTesting(SM_CYSCREEN, 1080);
    CDockState state;
    EXPECT_EQ(state.GetScreenSize(), CSize(1920, 1080));
    CPoint point(100, 50);
    state.ScalePoint(point);
    EXPECT_EQ(point, CPoint(100, 50)) << "taken on this screen: nothing scales";

    state.SetScreenSize(CSize(960, 540));
    // In the last case the corner doubles to 1900, 1060 and the 200 x 100 size would end at 2100,
    // 1160, so it moves back by 180 and 80.
    const struct {
        CRect stored, scaled;
    } cases[] = {
        {CRect(100, 50, 300, 80), CRect(200, 100, 400, 130)}, // the corner scales, the size stays
        {CRect(900, 500, 1000, 560), CRect(1800, 1000, 1900, 1060)},
        {CRect(950, 530, 1150, 630), CRect(1720, 980, 1920, 1080)}, // kept on the screen
    };
    for (const auto& c : cases) {
        CRect r = c.stored;
        state.ScaleRectPos(r);
        EXPECT_EQ(r.TopLeft(), c.scaled.TopLeft()) << c.stored.left;
        EXPECT_EQ(r.BottomRight(), c.scaled.BottomRight()) << c.stored.left;
    }
    point = CPoint(480, 270);
    state.ScalePoint(point);
    EXPECT_EQ(point, CPoint(960, 540));
    EXPECT_EQ(state.GetScreenSize(), CSize(1920, 1080));

    state.m_arrBarInfo.push_back(new CControlBarInfo);
    state.m_arrBarInfo.front()->m_arrBarID = {0, 59392, 0};
    state.Clear();
    EXPECT_TRUE(state.m_arrBarInfo.empty());
    hvn::win::ResetSystemTables();
}

} // namespace
