// The colour model (RGB and HLS both ways, bytes rounded or truncated) and the colour button:
// the click through the colour dialog, its repaints, the swatch drawn and the data exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/MButtonColor.h"
#include "guicontrols/buttons/MColorHLSRGB.h"
#include "platform/mfc/CDialog.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Prompter.h"

namespace {

// Checks the colour model on hand-worked values and drives a colour button through window
// messages. The fixture makes a parent window and a plain owner-drawn button with this id, then
// attaches m_button to that child; the parent counts the clicks that come through. Dialog answers
// are scripted before a click and the recorded prompts taken after it. The repaint checks first
// bring the window up to date, so that a pending repaint can only come from the call under test.
constexpr UINT kButtonId = 520;

// Hears the clicks that reach it.
class ButtonParent : public CWnd {
public:
    int clicks = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The base class goes first, and a command it reports as handled ends here uncounted. That
        // is how a click whose dialog was cancelled leaves clicks at 0.
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        // WM_COMMAND carries the notification in the high word and the control id in the low word,
        // so both must match.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kButtonId)
            ++clicks;
        return TRUE;
    }
};

class ColourButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prompter's script and log are shared by the whole process. An answer left over from
        // another test would be taken by this test's first dialog.
        hvn::win::Prompter::ClearScript();
        hvn::win::Prompter::ClearLog();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, L"", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
        // For a child window the menu argument holds the control id. The child must exist before
        // Attach, which looks it up by that id and returns 0 when it finds none.
        ASSERT_TRUE(::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 60, 30,
                                      m_parent.m_hWnd, reinterpret_cast<HMENU>(uintptr_t(kButtonId)), nullptr,
                                      nullptr));
        ASSERT_EQ(m_button.Attach(kButtonId, &m_parent, RGB(10, 20, 30)), 1);
    }
    void TearDown() override
    {
        hvn::win::Prompter::ClearScript();
        m_button.DestroyWindow();
        m_parent.DestroyWindow();
        // Drains the messages still queued, so that none reaches the next test.
        guitest::PumpMessages();
    }
    // Sends what the button itself would send when clicked. SendMessage returns only after the
    // handlers ran, so the results can be checked on the next line.
    void Click() { m_parent.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED), LPARAM(m_button.m_hWnd)); }
    bool Invalid()
    {
        RECT r{};
        // Only asks: GetUpdateRect leaves the update region as it is, and FALSE keeps it from
        // erasing the background.
        return GetUpdateRect(m_button.m_hWnd, &r, FALSE) != FALSE;
    }

    ButtonParent m_parent;
    MButtonColor m_button;
};

} // namespace

TEST(ColourModel, RgbAndHlsConvertBothWays)
{
    struct Case {
        COLORREF colour;
        // Hue is a fraction of a full turn, not degrees. For RGB(64, 32, 0) the largest byte is 64
        // and the smallest 0: lightness is 64 / 510 = 32 / 255, saturation 1, and hue 60 * 32 / 64
        // = 30 degrees, or 30 / 360.
        float hue, lightness, saturation;
    } cases[] = {
        {RGB(255, 0, 0), 0.0f, 0.5f, 1.0f},
        {RGB(0, 255, 0), 1.0f / 3.0f, 0.5f, 1.0f},
        {RGB(0, 0, 255), 2.0f / 3.0f, 0.5f, 1.0f},
        {RGB(255, 255, 0), 1.0f / 6.0f, 0.5f, 1.0f}, // red wins the tie
        {RGB(255, 0, 255), 5.0f / 6.0f, 0.5f, 1.0f},
        {RGB(102, 102, 102), 0.0f, 0.4f, 0.0f},      // grey
        {RGB(0, 0, 0), 0.0f, 0.0f, 0.0f},
        {RGB(255, 128, 128), 0.0f, (255.0f + 128.0f) / 510.0f, 1.0f},
        {RGB(64, 32, 0), 30.0f / 360.0f, 32.0f / 255.0f, 1.0f},
    };
    for (const Case& c : cases) {
        MColorHLSRGB colour;
        colour.SetCOLORREF(c.colour);
        float h = 0, l = 0, s = 0;
        colour.GetHLS(h, l, s);
        EXPECT_NEAR(h, c.hue, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(l, c.lightness, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(s, c.saturation, 1e-6) << std::hex << c.colour;
        MColorHLSRGB back;
        back.SetHLS(h, l, s);
        // The way back must be exact although the floats are only near. The byte getters round;
        // packing truncates and could give a channel one too low.
        EXPECT_EQ((unsigned long)(back.GetRedByte() | (back.GetGreenByte() << 8) | (back.GetBlueByte() << 16)),
                  (unsigned long)c.colour)
            << std::hex << c.colour;
    }
    // Degrees with fractions: 120 degrees at full saturation is pure green.
    MColorHLSRGB green;
    // The long hue picks the overload in degrees. Its float counterpart above takes the same green
    // as 1 / 3.
    green.SetHLS(120L, 0.5f, 1.0f);
    long r = -1, g = -1, b = -1;
    green.GetRGB(r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    // No saturation: grey at the lightness, whatever the hue.
    MColorHLSRGB grey;
    grey.SetHLS(200L, 0.25f, 0.0f);
    float fr = 0, fg = 0, fb = 0;
    grey.GetRGB(fr, fg, fb);
    EXPECT_EQ(fr, 0.25f);
    EXPECT_EQ(fg, 0.25f);
    EXPECT_EQ(fb, 0.25f);
    // Bytes in, bytes out.
    MColorHLSRGB bytes;
    // Three longs pick the overload in bytes, where lightness 255 is full and gives white.
    bytes.SetHLS(0L, 255L, 0L);
    EXPECT_EQ((unsigned long)bytes, 0xFFFFFFul & RGB(255, 255, 255));
    long bh = -1, bl = -1, bs = -1;
    bytes.GetHLS(bh, bl, bs);
    EXPECT_EQ(bl, 255);
    bytes.SetRGB(128L, 0L, 0L);
    EXPECT_EQ(bytes.GetRedByte(), 128);
}

TEST(ColourModel, PackingTruncatesWhileBytesRound)
{
    MColorHLSRGB colour;
    colour.SetRGB(0.999f, 0.5f, 0.0f);
    EXPECT_EQ((unsigned long)colour, (unsigned long)RGB(254, 127, 0));
    EXPECT_EQ(colour.GetRedByte(), 255);
    EXPECT_EQ(colour.GetGreenByte(), 128);
    // From the four-float colour: rounded to bytes first, alpha ignored, alpha 1 back.
    const MColorHLSRGB from(MColor(0.999f, 0.5f, 0.0f, 0.25f));
    EXPECT_EQ((unsigned long)from, (unsigned long)RGB(255, 128, 0));
    // The fractions given at first are gone: 0.999 comes back as 1.0, and 0.5 as 128 / 255, about
    // 0.502.
    const MColor out = from.GetMColor();
    EXPECT_EQ(out.red, 1.0f);
    EXPECT_EQ(out.green, 128.0f / 255.0f);
    EXPECT_EQ(out.alpha, 1.0f);
    MColorHLSRGB copy;
    copy = from;
    EXPECT_EQ((unsigned long)copy, (unsigned long)from);
}

TEST_F(ColourButtonTest, ACancelledDialogKeepsTheColourAndSwallowsTheClick)
{
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDCANCEL, nullptr, L""}});
    Click();
    EXPECT_EQ(m_button.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(m_parent.clicks, 0);
    ASSERT_EQ(guitest::TakePrompts().size(), 1u);

    // Paints now, so that the repaint found pending below comes from the new colour.
    UpdateWindow(m_button.m_hWnd);
    // The answer is the colour as a decimal number with red in the low byte, so 255 is RGB(255, 0,
    // 0).
    hvn::win::Prompter::ScriptSteps({hvn::win::PromptStep{IDOK, nullptr, L"255"}});
    Click();
    EXPECT_EQ(m_button.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(m_parent.clicks, 1) << "the parent hears the click after the colour changed";
    EXPECT_TRUE(Invalid());
    // Taking the prompts also empties the log, so the check after the next click sees that click
    // alone.
    guitest::TakePrompts();

    // With the dialog switched off the click goes straight to the parent, and no answer needs
    // scripting.
    m_button.ShowDialog(false);
    Click();
    EXPECT_EQ(m_parent.clicks, 2);
    EXPECT_TRUE(guitest::TakePrompts().empty()) << "no dialog";
}

TEST_F(ColourButtonTest, RepaintsOnlyWhenAskedAndChanged)
{
    // The order matters, as each case starts from the colour the one before it left: first a
    // change without a redraw, then a redraw without a change, then both.
    struct Case {
        COLORREF colour;
        bool redraw, invalid;
    } cases[] = {
        {RGB(1, 1, 1), false, false},
        {RGB(1, 1, 1), true, false},
        {RGB(2, 2, 2), true, true},
    };
    for (const Case& c : cases) {
        UpdateWindow(m_button.m_hWnd);
        m_button.SetColor(c.colour, c.redraw);
        EXPECT_EQ(m_button.GetColor(), c.colour);
        EXPECT_EQ(Invalid(), c.invalid) << c.redraw;
    }
    UpdateWindow(m_button.m_hWnd);
    // Attaching again with the colour already set counts as no change.
    m_button.Attach(kButtonId, &m_parent, RGB(2, 2, 2));
    EXPECT_FALSE(Invalid()) << "the same colour";
    MButtonColor unattached;
    EXPECT_EQ(unattached.Attach(999, &m_parent, 0), 0) << "no such item";
}

// The frame takes 5 pixels on each side, so 60 by 30 leaves (5, 5, 55, 25). A press moves that
// area by one pixel right and down and keeps its size of 50 by 20.
TEST_F(ColourButtonTest, TheSwatchSitsInsideTheFrameAndFollowsThePress)
{
    RECT adjusted{0, 0, 60, 30};
    m_button.AdjustClientRect(adjusted, false);
    EXPECT_EQ(CRect(adjusted), CRect(5, 5, 55, 25));
    adjusted = RECT{0, 0, 60, 30};
    m_button.AdjustClientRect(adjusted, true);
    EXPECT_EQ(CRect(adjusted), CRect(6, 6, 56, 26));

    const COLORREF swatch = RGB(200, 40, 90);
    m_button.SetColor(swatch, false);
    // The background differs from the swatch, and a pixel that still has it was not drawn on.
    guitest::Raster raster(60, 30, RGB(1, 2, 3));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.hDC = raster.Hdc();
    dis.rcItem = RECT{0, 0, 60, 30};
    dis.itemAction = ODA_DRAWENTIRE;
    struct Case {
        UINT state;
        int left, top;
    } cases[] = {{0, 5, 5}, {ODS_SELECTED, 6, 6}, {ODS_DISABLED, 5, 5}};
    for (const Case& c : cases) {
        dis.itemState = c.state;
        m_button.DrawItem(&dis);
        EXPECT_EQ(raster.At(30, 15), swatch) << c.state;
        // Three neighbouring pixels pin down the left edge. When pressed, at height 11, x = 5 is
        // outside, 6 is the outline and 7 is the swatch.
        EXPECT_NE(raster.At(c.left, c.top + 5), swatch) << "the outline " << c.state;
        EXPECT_EQ(raster.At(c.left + 1, c.top + 5), swatch) << c.state;
        EXPECT_NE(raster.At(c.left - 1, c.top + 5), swatch) << c.state;
        EXPECT_NE(raster.At(0, 0), RGB(1, 2, 3)) << "the frame " << c.state;
    }
}

TEST_F(ColourButtonTest, DataExchangeMovesTheColour)
{
    COLORREF value = RGB(7, 8, 9);
    // FALSE moves the value into the control, TRUE below reads it back out.
    CDataExchange load(&m_parent, FALSE);
    DDX_Color(&load, kButtonId, value);
    EXPECT_EQ(m_button.GetColor(), RGB(7, 8, 9));
    // A colour other than the loaded one, so that the value read back must come from the button.
    m_button.SetColor(RGB(4, 5, 6), false);
    CDataExchange save(&m_parent, TRUE);
    DDX_Color(&save, kButtonId, value);
    EXPECT_EQ(value, RGB(4, 5, 6));
    // A control that is no colour button is refused, not misread.
    ASSERT_TRUE(::CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD, 0, 0, 10, 10, m_parent.m_hWnd,
                                  reinterpret_cast<HMENU>(uintptr_t(kButtonId + 1)), nullptr, nullptr));
    EXPECT_THROW(DDX_Color(&save, kButtonId + 1, value), CInvalidArgException);
}
