#include <gtest/gtest.h>

#include "document/ViewRulers.h"
#include "platform/win/gdi/GdiText.h"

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

namespace {

// A 400 x 300 white view with both rulers at 1 pixel per millimetre (a 100 px step labelled
// "dm"), blue background and red ruler colour, in the fixed-metric face (cells 5 x 10).
struct DrawnRulers : testing::Test {
    HDC dc = hvn::win::CreateRecordingDC(400, 300);
    HFONT font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Corvan Fixed Metrics");
    Style style;
    State state;
    Rect viewport;

    DrawnRulers()
    {
        const RECT all{0, 0, 400, 300};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        style.background = RGB(0, 0, 255);
        style.ruler = RGB(255, 0, 0);
        style.font = font;
    }
    ~DrawnRulers() override
    {
        DeleteDC(dc);
        DeleteObject(font);
    }
    void Draw(const Settings& settings, double pixelsPerUnit = 1)
    {
        viewport = Layout(state, settings, {0, 0, 400, 300});
        hvn::win::ClearRecordedPrimitives(dc);
        ViewRulers::Draw(dc, state, viewport, ComputeScale(pixelsPerUnit, L"mm", true), style);
    }
    // The texts drawn, each with where its top-left corner went.
    std::vector<std::pair<std::wstring, POINT>> Texts() const
    {
        std::vector<std::pair<std::wstring, POINT>> texts;
        for (const auto& r : hvn::win::RecordedPrimitives(dc))
            if (r.op == "TextOut")
                texts.emplace_back(r.text, r.points[0]);
        return texts;
    }
    bool HasText(const std::wstring& text, int x, int y) const
    {
        for (const auto& [t, p] : Texts())
            if (t == text && p.x == x && p.y == y)
                return true;
        return false;
    }
};

// The band colour blended at 180/255 over white.
COLORREF OverWhite(COLORREF c)
{
    auto mix = [](int v) { return (v * 180 + 255 * 75 + 127) / 255; };
    return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

void ExpectNear(COLORREF actual, COLORREF expected, int tolerance)
{
    EXPECT_NEAR(GetRValue(actual), GetRValue(expected), tolerance);
    EXPECT_NEAR(GetGValue(actual), GetGValue(expected), tolerance);
    EXPECT_NEAR(GetBValue(actual), GetBValue(expected), tolerance);
}

} // namespace

TEST_F(DrawnRulers, BandsBlendFromBackgroundToRulerColourOverThePicture)
{
    Draw({true, true, true});
    ASSERT_EQ(viewport, (Rect{35, 0, 365, 265}));
    const COLORREF background = OverWhite(style.background), ruler = OverWhite(style.ruler);
    struct Probe {
        int x, y;
        COLORREF expected;
        int tolerance;
    };
    const Probe probes[] = {
        {0, 150, background, 3},       // the left band's outer edge
        {34, 150, ruler, 3},           // its inner edge at the axis
        {40, 266, ruler, 10},          // the bottom band under the axis
        {40, 299, background, 3},      // its outer edge
        {33, 266, ruler, 12},          // the corner near the axes
        {1, 298, background, 12},      // the corner's far end
        {200, 100, RGB(255, 255, 255), 0}, // the picture itself is untouched
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        ExpectNear(GetPixel(dc, p.x, p.y), p.expected, p.tolerance);
    }
}

TEST_F(DrawnRulers, TicksHangFromTheAxesInThreeLengths)
{
    Draw({true, true, true});
    const COLORREF black = RGB(0, 0, 0);
    // Bottom ruler: axis at row 265, minor ticks 10 px apart from x = 35.
    EXPECT_EQ(GetPixel(dc, 200, 265), black);
    struct Tick {
        int x, y;
        bool ink;
    };
    const Tick bottom[] = {
        {45, 268, true}, {45, 269, false},   // minor: 4 px
        {85, 272, true}, {85, 273, false},   // every 5th: 8 px
        {135, 277, true}, {135, 278, false}, // every 10th: 13 px
    };
    for (const Tick& t : bottom) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
        EXPECT_EQ(GetPixel(dc, t.x, t.y) == black, t.ink);
    }
    // Left ruler: axis at column 35, ticks pointing left, counted up from row 265.
    EXPECT_EQ(GetPixel(dc, 35, 100), black);
    const Tick left[] = {
        {32, 255, true}, {31, 255, false},   // minor: 4 px
        {28, 215, true}, {27, 215, false},   // every 5th: 8 px
        {23, 165, true}, {22, 165, false},   // every 10th: 13 px
    };
    for (const Tick& t : left) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
        EXPECT_EQ(GetPixel(dc, t.x, t.y) == black, t.ink);
    }
}

TEST_F(DrawnRulers, LabelsAndNumbersSitWhereTheReaderLooks)
{
    Draw({true, true, true});
    // Bottom: "dm" 10 px from the right end, centred in the band; numbers 17 px below the
    // axis, centred under every 10th tick, none under the label.
    EXPECT_TRUE(HasText(L"dm", 400 - 10 - 10, 265 + (35 - 10) / 2));
    EXPECT_TRUE(HasText(L"0", 35 - 2, 265 + 17));
    EXPECT_TRUE(HasText(L"3", 335 - 2, 265 + 17));
    // Left: the label centred 10 px below the top; numbers right-aligned 17 px left of the
    // axis, centred on their ticks, stopping before the label.
    EXPECT_TRUE(HasText(L"dm", 17 - 5, 10));
    EXPECT_TRUE(HasText(L"1", 35 - 17 - 5, 165 - 5));
    EXPECT_TRUE(HasText(L"2", 35 - 17 - 5, 65 - 5));
    EXPECT_FALSE(HasText(L"4", 335 - 2, 265 + 17));

    // A label wider than the band goes on two lines 4 px apart.
    Draw({true, true, true}, 1000);
    EXPECT_TRUE(HasText(L"1/10", 17 - 10, 10));
    EXPECT_TRUE(HasText(L"mm", 17 - 5, 24));

    // Without the left ruler the first bottom number starts at the band's left end; without
    // the bottom one the first left number sits above the corner.
    Draw({true, true, false});
    EXPECT_TRUE(HasText(L"0", 0, 265 + 17));
    Draw({true, false, true});
    EXPECT_TRUE(HasText(L"0", 35 - 17 - 5, 300 - 10));
}

TEST_F(DrawnRulers, NothingIsDrawnWhenSuppressedOrSwitchedOff)
{
    for (const bool suppressed : {true, false}) {
        // Shown but suppressed, or not shown at all.
        Settings settings{suppressed, true, true};
        viewport = Layout(state, settings, {0, 0, 400, 300});
        state.suppressed = suppressed;
        hvn::win::ClearRecordedPrimitives(dc);
        ViewRulers::Draw(dc, state, viewport, ComputeScale(1, L"mm", true), style);
        EXPECT_TRUE(hvn::win::RecordedPrimitives(dc).empty());
        EXPECT_EQ(GetPixel(dc, 0, 150), RGB(255, 255, 255));
    }
    // The context's text settings are given back.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(1, 2, 3));
    Draw({true, true, true});
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
}
