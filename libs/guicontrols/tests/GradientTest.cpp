// The XP look's colours derived from the system colours, the banded gradients rendered off
// screen, the check mark and the scope switch.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/drawing/WDC.h"
#include "guicontrols/skin/GuiDrawLayer.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"

namespace {

// Reads a pixel of the gradient's picture.
COLORREF GradientPixel(CGradient& gradient, int x, int y)
{
    // A gradient has no context until it is first prepared. CLR_INVALID equals none of the colours
    // expected here, so an absent picture cannot pass for a painted pixel.
    return gradient.GetDC() ? gradient.GetDC()->GetPixel(x, y) : CLR_INVALID;
}

// Holds the global theme setting at the given value until the scope ends and then puts the earlier
// one back, so tests that run later do not inherit it. Where it is declared inside a test decides
// which checks see the theme.
struct ThemeOn {
    explicit ThemeOn(int theme) : m_saved(GuiDrawLayer::m_Theme) { GuiDrawLayer::m_Theme = theme; }
    ~ThemeOn() { GuiDrawLayer::m_Theme = m_saved; }
    int m_saved;
};

} // namespace

TEST(XpColours, DerivedFromTheSystemColours)
{
    guitest::SystemColours colours({COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_BTNSHADOW},
                                   {RGB(236, 233, 216), RGB(49, 106, 197), RGB(128, 128, 128)});
    EXPECT_EQ(GuiDrawLayer::GetRGBColorXP(), RGB(238, 235, 223));
    // Several results are fixed steps from one another. The tabs colour is the one above plus 9 in
    // each channel, the pressed colour is the 190, 204, 227 background less 15, and the caption is
    // the highlight plus 10: 49, 106, 197 becomes 59, 116, 207.
    EXPECT_EQ(GuiDrawLayer::GetRGBColorTabs(), RGB(247, 244, 232));
    EXPECT_EQ(GuiDrawLayer::GetRGBFondoXP(), RGB(190, 204, 227));
    EXPECT_EQ(GuiDrawLayer::GetRGBPressBXP(), RGB(175, 189, 212));
    EXPECT_EQ(GuiDrawLayer::GetRGBMenu(), RGB(129, 136, 147));
    EXPECT_EQ(GuiDrawLayer::GetRGBCaptionXP(), RGB(59, 116, 207));
    EXPECT_EQ(GuiDrawLayer::GetRGBTitleMenu(), RGB(77, 77, 77));
    // 236 >> 2 = 59, lifted by 196 - trunc(0.018 * 196) = 193.
    EXPECT_EQ(GuiDrawLayer::GetRGBSkinMenu(), RGB(252, 251, 247));
    // Each channel is scaled by (255 - 55) / 255 and rounded to the nearest value: 200 * 200 / 255
    // = 156.9 gives 157, where truncating would give 156.
    EXPECT_EQ(GuiDrawLayer::DarkenColor(55, RGB(200, 100, 50)), RGB(157, 78, 39));
    EXPECT_EQ(GuiDrawLayer::GetRGBColorGrayText(), RGB(102, 102, 102));

    // The caption colour keys the first XP set: its face only with themes on and a style
    // other than the classic one.
    EXPECT_EQ(GuiDrawLayer::GetRGBColorFace(0x8002), RGB(236, 233, 216)) << "themes off";
    EXPECT_EQ(GuiDrawLayer::GetRGBColorShadow(0x8002), RGB(128, 128, 128));
    // Declared halfway on purpose: the checks above need the theme off, those below need it on.
    // From here style 0x8002 takes its colours from the XP set, while 0x8001 still gets the plain
    // system face and shadow.
    ThemeOn theme(1);
    EXPECT_EQ(GuiDrawLayer::GetRGBColorFace(0x8002), RGB(173, 201, 243));
    EXPECT_EQ(GuiDrawLayer::GetRGBColorFace(0x8001), RGB(236, 233, 216));
    EXPECT_EQ(GuiDrawLayer::GetRGBColorShadow(0x8002), RGB(59, 116, 207));
    EXPECT_EQ(GuiDrawLayer::GetRGBColorShadow(0x8001), RGB(128, 128, 128));
}

TEST(XpColours, GreyedFaces)
{
    // The greys 192 and 191 both count, yet 192, 192, 191 does not, so the channels are not tested
    // with a tolerance. The 10, 20, 216 row counts although its red and green are far from grey.
    const struct {
        COLORREF face;
        int grayed;
    } cases[] = {{RGB(192, 192, 192), 1}, {RGB(191, 191, 191), 1}, {RGB(10, 20, 216), 1},
                 {RGB(212, 208, 200), 0}, {RGB(193, 193, 193), 0}, {RGB(192, 192, 191), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        // Lives for one pass of the loop, so every case starts from the original face colour and
        // the last pass leaves it restored.
        guitest::SystemColours colours({COLOR_BTNFACE}, {c.face});
        EXPECT_EQ(GuiDrawLayer::IsGrayed(), c.grayed);
    }
}

TEST(Gradient, BandsRunFromTheFirstColourAndStopShortOfTheSecond)
{
    // The gradient has 256 bands, so a height of 256 gives each band exactly one row and a row
    // number can be read as a band number.
    CGradient gradient(CSize(4, 256));
    EXPECT_EQ(GradientPixel(gradient, 0, 0), CLR_INVALID) << "nothing before the first prepare";
    gradient.PrepareVertical(nullptr, 0, 0, 0, 255, 255, 255);
    EXPECT_EQ(GradientPixel(gradient, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GradientPixel(gradient, 3, 128), RGB(127, 127, 127)) << "128 * 255 / 256, truncated";
    EXPECT_EQ(GradientPixel(gradient, 0, 255), RGB(254, 254, 254)) << "one row per band";

    // 100 rows: bands 0 and 1 are empty, row 0 is band 2.
    gradient.SetDimensions(CSize(2, 100));
    EXPECT_EQ(gradient.GetDimensions(), CSize(2, 100));
    // Band i covers the rows from i * 100 / 256 up to (i + 1) * 100 / 256, both truncated. Band 2
    // runs from 0 to 1 and is the first with a row; band 255 runs from 99 to 100 and fills the
    // last one.
    gradient.PrepareVertical(nullptr, 0, 0, 0, 0, 0, 255);
    EXPECT_EQ(GradientPixel(gradient, 0, 0), RGB(0, 0, 1)) << "band 2: 2 * 255 / 256";
    EXPECT_EQ(GradientPixel(gradient, 0, 99), RGB(0, 0, 254));

    // Across the width the second colour is at the left.
    gradient.SetDimensions(CSize(256, 2));
    gradient.PrepareHorizontal(nullptr, 255, 0, 0, 0, 0, 255);
    EXPECT_EQ(GradientPixel(gradient, 0, 1), RGB(0, 0, 255));
    // The first colour is approached but not reached: red is 255 * 255 / 256 = 254.004, cut to
    // 254, and blue is 255 - 254.004 = 0.996, cut to 0.
    EXPECT_EQ(GradientPixel(gradient, 255, 1), RGB(254, 0, 0));
}

TEST(Gradient, PresetsAndCopies)
{
    guitest::SystemColours colours({COLOR_BTNFACE, COLOR_HIGHLIGHT, COLOR_BTNSHADOW},
                                   {RGB(236, 233, 216), RGB(49, 106, 197), RGB(128, 128, 128)});
    CGradient gradient(CSize(2, 256));
    const COLORREF base = RGB(100, 120, 140);
    // The lambdas capture nothing, so they convert to plain function pointers and presets with
    // different parameters fit one table. The last row depends on direction because of truncation.
    // Reverse vertical rises from 80 towards 110 and ends at 80 + 30 * 255 / 256 = 109.9, cut to
    // 109; caption falls from 128 towards 98 and ends at 98.1, cut to 98.
    struct Case {
        const char* what;
        void (*prepare)(CGradient&, COLORREF);
        COLORREF first, last; // row 0 and row 255
    } cases[] = {
        {"vertical", [](CGradient& g, COLORREF b) { g.PrepareVertical(nullptr, 0x8001, b, 7); }, RGB(250, 250, 249),
         RGB(70, 90, 110)},
        {"reverse vertical", [](CGradient& g, COLORREF b) { g.PrepareReverseVert(nullptr, 0x8001, b); },
         RGB(80, 100, 120), RGB(109, 129, 149)},
        {"tabs", [](CGradient& g, COLORREF) { g.PrepareTabs(nullptr, RGB(10, 10, 10), RGB(10, 10, 10)); },
         RGB(10, 10, 10), RGB(10, 10, 10)},
        {"caption", [](CGradient& g, COLORREF) { g.PrepareCaption(nullptr, 0x8001); }, RGB(128, 128, 128),
         RGB(98, 98, 98)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One gradient serves all the cases, so each prepare has to replace the picture left by
        // the one before.
        c.prepare(gradient, base);
        EXPECT_EQ(GradientPixel(gradient, 0, 0), c.first);
        EXPECT_EQ(GradientPixel(gradient, 1, 255), c.last);
    }
    CGradient wide(CSize(256, 1));
    // One column per band here. The left end is the base plus 10 and the right end the base less
    // 20; the reverse preset swaps them, and its rising end stops at 109 instead of 110.
    wide.PrepareHorizontal(nullptr, 0x8001, base);
    EXPECT_EQ(GradientPixel(wide, 0, 0), RGB(110, 130, 150));
    EXPECT_EQ(GradientPixel(wide, 255, 0), RGB(80, 100, 120));
    wide.PrepareReverseHor(nullptr, 0x8001, base);
    EXPECT_EQ(GradientPixel(wide, 0, 0), RGB(80, 100, 120));
    EXPECT_EQ(GradientPixel(wide, 255, 0), RGB(109, 129, 149));
    wide.PrepareCaptionVert(nullptr, 0x8001);
    EXPECT_EQ(GradientPixel(wide, 0, 0), RGB(98, 98, 98));

    // The first colour of the reverse tab preset is not looked at.
    CGradient a(CSize(1, 256)), b(CSize(1, 256));
    // The two calls differ in the first colour alone, so equal pixels at both ends and in between
    // show that it has no influence.
    a.PrepareReverseColorTab(nullptr, RGB(1, 2, 3), RGB(0, 0, 0), RGB(0, 255, 0));
    b.PrepareReverseColorTab(nullptr, RGB(200, 0, 9), RGB(0, 0, 0), RGB(0, 255, 0));
    for (int y : {0, 100, 255})
        EXPECT_EQ(GradientPixel(a, 0, y), GradientPixel(b, 0, y));

    // Themes on with a caption no XP set knows: the preset keeps the picture it had.
    ThemeOn theme(1);
    {
        // Replaces only the highlight, and only inside this block. Its destructor puts back the
        // value set at the top of the test, which the same vertical preset needs after the block
        // to find its XP set again.
        guitest::SystemColours odd({COLOR_HIGHLIGHT}, {RGB(1, 2, 3)});
        // Paints a known picture from explicit colours first, so that the preset after it can be
        // seen to have changed nothing.
        gradient.PrepareTabs(nullptr, RGB(5, 6, 7), RGB(5, 6, 7));
        gradient.PrepareVertical(nullptr, 0x8002, base, 0);
        EXPECT_EQ(GradientPixel(gradient, 0, 0), RGB(5, 6, 7));
    }
    gradient.PrepareVertical(nullptr, 0x8002, base, 0);
    EXPECT_EQ(GradientPixel(gradient, 0, 0), RGB(222, 234, 253)) << "the first set's light end";

    // Copies share the size, never the picture; copying out needs one.
    CGradient copy(gradient);
    EXPECT_EQ(copy.GetDimensions(), CSize(2, 256));
    EXPECT_EQ(copy.GetDC(), nullptr);
    WDC target(4, 4);
    target.GetDC()->FillSolidRect(0, 0, 4, 4, RGB(9, 9, 9));
    // The copy was never prepared, so drawing it must leave the target's fill as it is. The
    // prepared gradient then draws at (1, 1), which leaves (0, 0) untouched.
    copy.Draw(target.GetDC(), 0, 0, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(target.GetDC()->GetPixel(0, 0), RGB(9, 9, 9));
    gradient.Draw(target.GetDC(), 1, 1, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(target.GetDC()->GetPixel(1, 1), RGB(222, 234, 253));
    EXPECT_EQ(target.GetDC()->GetPixel(0, 0), RGB(9, 9, 9));
}

TEST(Gradient, CheckMarkAndSwitch)
{
    guitest::SystemColours colours({COLOR_HIGHLIGHT}, {RGB(49, 106, 197)});
    WDC picture(12, 12);
    CDC* dc = picture.GetDC();
    dc->FillSolidRect(0, 0, 12, 12, RGB(255, 255, 255));
    GuiDrawLayer::DrawCheck(dc, CRect(0, 0, 12, 12));
    // half 6: the strokes start at (1, 7), (1, 6), (1, 5) and bend at (3, 10), (3, 9), (3, 8).
    for (const CPoint p : {CPoint(1, 7), CPoint(1, 5), CPoint(3, 8), CPoint(6, 6)})
        EXPECT_EQ(dc->GetPixel(p.x, p.y), RGB(59, 116, 207)) << p.x << "," << p.y;
    // A point beside the strokes keeps the white fill: only the mark is painted, not its
    // rectangle.
    EXPECT_EQ(dc->GetPixel(1, 10), RGB(255, 255, 255));

    // Declared outside the block because the switch works through a pointer to it and writes to it
    // again when it is destroyed.
    bool painting = false;
    {
        CSwitcher on(&painting);
        EXPECT_TRUE(painting);
    }
    EXPECT_FALSE(painting);
}

TEST(XpLook, DropShadowDarkensTheScreenBelowAndFadesAtTheEnds)
{
    guitest::Raster screen(140, 140, RGB(200, 100, 50));
    guitest::Raster window(20, 20, RGB(1, 2, 3));
    GuiDrawLayer::DrawShade(CRect(0, 0, 20, 20), CPoint(100, 100), &window.DC(), screen.Hdc());
    // A smaller n is darker. With 240 the screen colour 200, 100, 50 becomes 188, 94, 47, and with
    // 225 it becomes 176, 88, 44. MulDiv rounds to the nearest value.
    auto darkened = [](int n) { return RGB(MulDiv(200, n, 255), MulDiv(100, n, 255), MulDiv(50, n, 255)); };
    struct Case {
        int x, y;
        COLORREF expected;
    };
    // The window is filled with 1, 2, 3, so each pixel tells where it came from: that colour was
    // not touched, and any shade of 200, 100, 50 was taken from the screen at the window's
    // position. The inner of the two shadow lines is the darker one.
    const Case cases[] = {
        {19, 10, darkened(240)}, {18, 10, darkened(225)}, // full strength, two pixels wide
        {19, 0, RGB(200, 100, 50)},                       // copied
        {19, 2, RGB(1, 2, 3)},                            // left alone
        {19, 5, darkened(249)},                           // fading in
        {19, 19, darkened(252)},                          // fading out at the corner
        {10, 19, darkened(240)}, {10, 18, darkened(225)},
        {3, 19, RGB(1, 2, 3)},   {1, 19, RGB(200, 100, 50)},
        {10, 10, RGB(1, 2, 3)},  // the window itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(window.At(c.x, c.y), c.expected) << c.x << "," << c.y;

    guitest::Raster untouched(20, 20, RGB(1, 2, 3));
    GuiDrawLayer::DrawShade(CRect(0, 0, 20, 20), CPoint(5000, 5000), &untouched.DC(), screen.Hdc());
    EXPECT_EQ(untouched.At(19, 10), RGB(1, 2, 3)) << "off the screen: left unchanged";
}

TEST(XpLook, ArrowsAndControlBarButtons)
{
    guitest::ResourceModule resources;
    std::vector<COLORREF> cells;
    // One plain colour per 9 by 9 cell, so a single pixel read back identifies the image that was
    // drawn.
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 27; ++x)
            cells.push_back(colours[x / 9]);
    const std::vector<uint8_t> strip = guitest::BitmapResource(27, 9, cells);
    // Registered before the layer and the button are given id 2004, since both find the strip
    // through that id.
    hvn::win::RegisterResource(resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(2004), strip.data(), strip.size());
    GuiDrawLayer layer(2004);
    const int thumb = GetSystemMetrics(SM_CXHTHUMB);
    for (int flag : {0, 1}) {
        guitest::Raster raster(60, 20, RGB(255, 255, 255));
        layer.DrawArrow(&raster.DC(), CRect(0, 0, 60, 20), flag);
        // The arrow's image starts 2 pixels into a button as wide as the system's scroll thumb,
        // and 4 more reach the middle of its 9 pixels. Flag 1 picks the first image and flag 0 the
        // third.
        EXPECT_EQ(raster.At(60 - thumb + 2 + 4, 10), colours[flag ? 0 : 2]) << flag;
    }

    CGuiControlBarButton button;
    button.SetImageList(2004, 9, 0, RGB(255, 0, 255));
    button.SetData(0, L"close");
    guitest::Raster raster(20, 20, RGB(9, 9, 9));
    button.Paint(&raster.DC(), 1, CRect(0, 0, 20, 20), 5, 1);
    EXPECT_EQ(raster.At(10, 15), RGB(9, 9, 9)) << "background 5 fills nothing";
    EXPECT_EQ(raster.At(0, 10), GetSysColor(COLOR_BTNHIGHLIGHT)) << "hot: raised frame";
    EXPECT_EQ(raster.At(19, 10), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(raster.At(3, 5), colours[1]) << "classic: image index + 1 at (1, 2)";
}
