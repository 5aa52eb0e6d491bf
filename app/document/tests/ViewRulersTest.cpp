#include <gtest/gtest.h>

#include "document/ViewRulers.h"

using namespace ViewRulers;

TEST(ViewRulers, LayoutGivesRoomOnlyToRulersThatFit)
{
    struct Case {
        Settings settings;
        Rect client;
        Rect viewport;
        bool left;
        bool bottom;
    };
    const Case cases[] = {
        {{true, true, true}, {0, 0, 400, 300}, {35, 0, 365, 265}, true, true},
        // Too low for the bottom band: it is switched off, the left one stays.
        {{true, true, true}, {0, 0, 400, 30}, {35, 0, 365, 30}, true, false},
        {{true, true, true}, {10, 20, 35, 35}, {10, 20, 35, 35}, false, false},
        // "show" off: nothing takes room whatever the single switches say.
        {{false, true, true}, {0, 0, 400, 300}, {0, 0, 400, 300}, false, false},
        {{true, true, false}, {0, 0, 400, 300}, {0, 0, 400, 265}, false, true},
        {{true, true, true}, {0, 0, 0, 300}, {0, 0, 0, 300}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width << "x" << c.client.height);
        State state;
        state.left = state.bottom = true;
        EXPECT_EQ(Layout(state, c.settings, c.client), c.viewport);
        EXPECT_EQ(state.left, c.left);
        EXPECT_EQ(state.bottom, c.bottom);
    }
}

TEST(ViewRulers, StepAndLabelFollowTheScale)
{
    struct Case {
        double pixelsPerUnit;
        const wchar_t* unit;
        bool metric;
        double step;
        int exponent;
        const wchar_t* label;
    };
    const Case cases[] = {
        {1, L"mm", true, 100, 2, L"dm"},
        {5, L"mm", true, 50, 1, L"cm"},
        {100, L"mm", true, 100, 0, L"mm"},
        {1000, L"mm", true, 100, -1, L"1/10 mm"},
        {10000, L"mm", true, 100, -2, L"1/100 mm"},
        {100000, L"mm", true, 100, -3, L"\u00B5m"},
        {1000000, L"mm", true, 100, -4, L"1/10 \u00B5m"},
        {0.01, L"mm", true, 100, 4, L"10 m"},
        {0.00001, L"mm", true, 100, 7, L"10 km"},
        // Inches keep their own name at every scale.
        {1, L"inch", false, 100, 2, L"100 inch"},
        {2000, L"inch", false, 200, -1, L"1/10 inch"},
        {400, L"inch", false, 400, 0, L"inch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerUnit);
        const Scale scale = ComputeScale(c.pixelsPerUnit, c.unit, c.metric);
        EXPECT_NEAR(scale.stepPixels, c.step, 1e-6);
        EXPECT_EQ(scale.exponent, c.exponent);
        EXPECT_EQ(scale.label, c.label);
    }
    // A degenerate view gives a scale, not an endless search.
    EXPECT_EQ(ComputeScale(0, L"mm", true).exponent, 0);
}

TEST(ViewRulers, PixelSizeComesFromTheLongerViewportSide)
{
    // Wider than high: the visible height over the pixel rows.
    EXPECT_DOUBLE_EQ(PixelsPerUnit(10000, 800, 200, 400, 100), 10000 / 2.0);
    // Higher than wide: the visible width over the pixel columns.
    EXPECT_DOUBLE_EQ(PixelsPerUnit(10000, 100, 800, 100, 400), 10000 / 1.0);
    EXPECT_EQ(PixelsPerUnit(10000, 100, 800, 0, 400), 0);
}

TEST(ViewRulers, TicksGrowEveryFifthAndTenthAndStopBeforeTheLabel)
{
    const std::vector<Tick> ticks = Ticks(100, 250, 1000);
    ASSERT_EQ(ticks.size(), 25u);
    EXPECT_EQ(ticks[0].length, 13);
    EXPECT_EQ(ticks[0].number, 0);
    EXPECT_EQ(ticks[1].offset, 10);
    EXPECT_EQ(ticks[1].length, 4);
    EXPECT_EQ(ticks[5].length, 8);
    EXPECT_EQ(ticks[5].number, -1);
    EXPECT_EQ(ticks[20].offset, 200);
    EXPECT_EQ(ticks[20].number, 2);
    // Truncated exact multiples of a tenth step.
    EXPECT_EQ(Ticks(47, 100, 100)[3].offset, 14);
    EXPECT_EQ(Ticks(100, 250, 95).size(), 10u);
}
