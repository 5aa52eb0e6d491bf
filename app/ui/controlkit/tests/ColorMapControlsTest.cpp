// Colour legends read back: the bar's pixels, its ticks and the labels drawn beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guicontrols/buttons/MColorHLSRGB.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "ui/controlkit/controls/ColorMapControls.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class ColorMaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 260), nullptr, 0));
    }
    void TearDown() override { host.DestroyWindow(); }

    // The map placed at (0, 0) of the host with the given client size, then resized so
    // that its bar follows the fields.
    void Place(CStaticColorMap& map, int width, int height)
    {
        ASSERT_TRUE(map.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 200));
        map.MoveWindow(0, 0, width + 1, height);
        map.MoveWindow(0, 0, width, height);
    }

    // The labels the map draws, top to bottom, with their boxes.
    static std::vector<hvn::win::DrawRecord> Labels(CStaticColorMap& map)
    {
        CRect client;
        map.GetClientRect(&client);
        HDC dc = hvn::win::CreateRecordingDC(client.Width(), client.Height());
        map.Draw(dc);
        std::vector<hvn::win::DrawRecord> labels;
        for (const auto& r : hvn::win::RecordedPrimitives(dc))
            if (r.op == "DrawText")
                labels.push_back(r);
        ::DeleteDC(dc);
        return labels;
    }

    CWnd host;
};

TEST_F(ColorMaps, ALegendFromZeroToTenLabelsEveryStepAndTicksWholeAndHalfSteps)
{
    CStaticColorMap map;
    map.bottomColour = kBlack;
    map.topColour = kWhite;
    map.unitText = L"mm";
    Place(map, 200, 200);
    ASSERT_TRUE(map.HasBar());
    const int w = map.GetBarRect().right, h = map.GetBarRect().bottom;
    ASSERT_EQ(h, 200);

    const std::vector<hvn::win::DrawRecord> labels = Labels(map);
    ASSERT_EQ(labels.size(), 11u);
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].text, std::to_wstring(10 - i) + L".000 mm") << i;
    // The maximum from its height down 15 pixels, each inner label centred on its height,
    // the minimum in the last 15 pixels; all 8 pixels right of the bar.
    EXPECT_EQ(labels.front().points[0].y, 0);
    EXPECT_EQ(labels.front().points[1].y, 15);
    EXPECT_EQ(labels[1].points[0].y, 20 - 7);
    EXPECT_EQ(labels[1].points[1].y, 20 + 7);
    EXPECT_EQ(labels.back().points[0].y, 185);
    EXPECT_EQ(labels.back().points[1].y, 200);
    for (const auto& label : labels)
        EXPECT_EQ(label.points[0].x, w + 8);

    // Long ticks (10 pixels) at the whole values, short ones (5) half-way, each on the
    // screen row just above the value's height; black over the light top, white over the
    // dark bottom.
    struct Tick {
        float value;
        int length;
    };
    for (const Tick& t : {Tick{9.5f, 5}, Tick{9.0f, 10}, Tick{5.0f, 10}, Tick{1.5f, 5}, Tick{1.0f, 10}, Tick{0.5f, 5}}) {
        const int row = map.ValueToRow(t.value) - 1;
        const COLORREF expected = GetRValue(map.BarPixel(0, row)) * 3 <= 400 ? kWhite : kBlack;
        for (int x = w - t.length; x < w; ++x)
            EXPECT_EQ(map.BarPixel(x, row), expected) << t.value << " at " << x;
        EXPECT_EQ(map.BarPixel(w - t.length - 1, row), map.BarPixel(0, row)) << t.value;
    }
    EXPECT_EQ(map.BarPixel(w - 1, map.ValueToRow(9.0f) - 1), kBlack);
    EXPECT_EQ(map.BarPixel(w - 1, map.ValueToRow(1.0f) - 1), kWhite);
    // The blend runs from the bottom colour up to the top colour.
    EXPECT_EQ(map.BarPixel(0, h - 1), kBlack);
    EXPECT_EQ(map.BarPixel(0, 0), RGB(253, 253, 253));
}

TEST_F(ColorMaps, TheWindowShowsTheBarAndTheLabelAreaInTheButtonFace)
{
    CStaticColorMap map;
    map.bottomColour = RGB(0, 0, 255);
    map.topColour = RGB(0, 0, 255);
    map.showLabels = false;
    Place(map, 120, 100);
    host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HBITMAP picture = hvn::win::CaptureWindowPicture(host.m_hWnd);
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, picture);
    const int w = map.GetBarRect().right;
    EXPECT_EQ(::GetPixel(dc, 3, 50), RGB(0, 0, 255));
    EXPECT_EQ(::GetPixel(dc, 0, 50), kBlack) << "the outline";
    EXPECT_EQ(::GetPixel(dc, w + 3, 50), ::GetSysColor(COLOR_BTNFACE));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
}

TEST_F(ColorMaps, ASymmetricMapHasTheBottomColourInTheMiddleAndTheTopColourAtBothEnds)
{
    CStaticColorMap map;
    map.symmetric = true;
    map.minimum = -5.0f;
    map.maximum = 5.0f;
    map.bottomColour = RGB(0, 0, 200);
    map.topColour = RGB(200, 0, 0);
    map.showLabels = false;
    Place(map, 100, 100);
    const int h = map.GetBarRect().bottom;
    EXPECT_EQ(map.BarPixel(2, map.ValueToRow(0.0f) - 1), RGB(0, 0, 200));
    EXPECT_EQ(map.BarPixel(2, h - 1), RGB(200, 0, 0));
    EXPECT_EQ(map.BarPixel(2, 0), RGB(196, 0, 4));
}

TEST_F(ColorMaps, HueBarsRunForwardAroundTheCircleAndEqualHuesGiveOneHue)
{
    const auto hueOf = [](COLORREF c) {
        MColorHLSRGB hls;
        hls.SetCOLORREF(c);
        long h = 0, l = 0, s = 0;
        hls.GetHLS(h, l, s);
        return h;
    };
    {
        // Same hue, different saturation and lightness: without blending, one pure hue.
        CStaticColorMapHue map;
        map.bottomColour = RGB(40, 120, 40);
        map.topColour = RGB(180, 255, 180);
        map.showLabels = false;
        Place(map, 100, 120);
        const COLORREF first = map.BarPixel(1, 119);
        for (int y = 0; y < 120; ++y)
            ASSERT_EQ(map.BarPixel(1, y), first) << y;
        EXPECT_EQ(first, RGB(0, 254, 0));
    }
    {
        CStaticColorMapHue map;
        map.SetFullHueRange();
        EXPECT_EQ(map.bottomColour, RGB(254, 0, 0));
        map.showLabels = false;
        Place(map, 100, 120);
        long previous = -1;
        for (int y = 119; y >= 0; y -= 7) {
            const long hue = hueOf(map.BarPixel(1, y));
            EXPECT_GE(hue, previous) << y;
            previous = hue;
        }
        EXPECT_GT(previous, 230);
    }
    {
        // With blending the lightness climbs from the bottom colour's to the top colour's.
        CStaticColorMapHue map;
        map.blendSaturationLightness = true;
        map.bottomColour = RGB(0, 60, 0);
        map.topColour = RGB(200, 255, 200);
        map.showLabels = false;
        Place(map, 100, 120);
        EXPECT_EQ(map.BarPixel(1, 119), RGB(0, 60, 0));
        EXPECT_EQ(map.BarPixel(1, 0), RGB(43, 255, 43));
    }
}

TEST_F(ColorMaps, ANarrowControlKeepsATwentyPixelBarAndAWideOneLeavesRoomForTheLabels)
{
    CStaticColorMap narrow, wide;
    narrow.unitText = wide.unitText = L"mm";
    Place(narrow, 30, 80);
    EXPECT_EQ(narrow.GetBarRect().right, 20);
    Place(wide, 250, 80);
    EXPECT_GT(wide.GetBarRect().right, 20);
    EXPECT_LT(wide.GetBarRect().right, 250);
}

TEST_F(ColorMaps, ARangeOrStepThatIsNotPositiveDrawsNoLabelsOrTicks)
{
    struct Case {
        float range, step;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{10.0f, 0.0f}, Case{-10.0f, 1.0f}, Case{10.0f, -1.0f}}) {
        CStaticColorMap map;
        map.bottomColour = kBlack;
        map.topColour = kWhite;
        map.valueRange = c.range;
        map.labelStep = c.step;
        Place(map, 120, 100);
        ASSERT_TRUE(map.HasBar());
        const int w = map.GetBarRect().right;
        for (int y = 0; y < 100; ++y)
            ASSERT_EQ(map.BarPixel(w - 1, y), map.BarPixel(0, y)) << c.range << "/" << c.step << " row " << y;
        EXPECT_TRUE(Labels(map).empty()) << c.range << "/" << c.step;
        map.DestroyWindow();
    }
    // A step far below the precision of the values ends instead of spinning.
    CStaticColorMap fine;
    fine.maximum = 1e7f;
    fine.valueRange = 1e7f;
    fine.labelStep = 0.25f;
    Place(fine, 120, 100);
    EXPECT_TRUE(fine.HasBar());
}

TEST_F(ColorMaps, AStepFinerThanThePixelRowsDrawsOneLabelPerRow)
{
    CStaticColorMap map;
    map.maximum = 10000.0f;
    map.valueRange = 10000.0f;
    map.labelStep = 1.0f;
    map.unitText = L"mm";
    Place(map, 200, 200);
    const std::vector<hvn::win::DrawRecord> labels = Labels(map);
    // The maximum, at most one inner label per height 0 to 200, the minimum.
    EXPECT_LE(labels.size(), 201u + 2u);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels.front().text, L"10000.000 mm");
    EXPECT_EQ(labels[1].text, L"9999.000 mm");
    EXPECT_EQ(labels.back().text, L"0.000 mm");
    for (size_t i = 2; i + 1 < labels.size(); ++i)
        EXPECT_GT(labels[i].points[0].y + labels[i].points[1].y, labels[i - 1].points[0].y + labels[i - 1].points[1].y)
            << i;
}

TEST_F(ColorMaps, ABarThatCannotBeMadePaintsNothingAndTheNextPaintTriesAgain)
{
    CStaticColorMap map;
    Place(map, 100, 100);
    hvn::win::FailNextDibSections(1);
    EXPECT_FALSE(map.RebuildBitmap());
    EXPECT_FALSE(map.HasBar());
    hvn::win::FailNextDibSections(1);
    EXPECT_TRUE(Labels(map).empty());
    EXPECT_FALSE(map.HasBar());
    EXPECT_FALSE(Labels(map).empty());
    EXPECT_TRUE(map.HasBar());
}

} // namespace
