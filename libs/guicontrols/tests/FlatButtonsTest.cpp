// The flat button, its cycling kind, the label and the wait button.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "guicontrols/buttons/MButtonFlat.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace {

// Resource identifier of the five-cell strip that SetUp registers. The wait button test registers
// its own strips under the next number, so this one stays unchanged.
constexpr UINT kStrip = 7301;
// The colours all differ, so a single pixel read back tells which image was painted. Strip indexes
// this array by cell number, so its count must not exceed 5.
constexpr COLORREF kCells[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 160, 0), RGB(90, 90, 0), RGB(0, 90, 90)};

// A strip of `count` 4 x 4 cells, each of one colour of kCells.
std::vector<uint8_t> Strip(int count)
{
    std::vector<COLORREF> pixels;
    // Pixels go in row by row and x / 4 picks the cell: with five cells x runs from 0 to 19, and x
    // = 7 falls in cell 1. The four rows are alike, so their order in the bitmap does not matter.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4 * count; ++x)
            pixels.push_back(kCells[x / 4]);
    return guitest::BitmapResource(4 * count, 4, pixels);
}

class FlatButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bytes are kept in a member so that they last for the whole test and not just until
        // SetUp returns.
        m_bytes = Strip(5);
        hvn::win::RegisterResource(m_resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(kStrip), m_bytes.data(),
                                   m_bytes.size());
        ASSERT_TRUE(m_parent.Make());
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        guitest::PumpMessages();
        // The two switches belong to the class, not to a button, so a test that turns them off
        // would change the painting in later tests.
        MButtonFlat::mg_bflat = MButtonFlat::mg_bhighlight = true;
    }
    // A 20 x 20 dialog item of the flat class, attached with the image centred.
    void Attach(MButtonFlat& button, int type = 0, int layout = 1)
    {
        CreateWindowExW(0, L"MButtonFlat", L"Go", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, m_parent.m_hWnd,
                        reinterpret_cast<HMENU>(INT_PTR(301)), nullptr, nullptr);
        // INIT gets the parent and the identifier 301 instead of a handle, so the child window has
        // to exist before this call.
        ASSERT_EQ(button.INIT(&m_parent, 301, type, layout), 1);
        button.SET_IMAGE_LIST(kStrip, 4);
        // The highlight image comes first and the normal one second: cell 1 shows under the mouse,
        // cell 0 away from it.
        button.SET_IMAGES(1, 0);
    }
    // Forces a repaint at once and reads the pixel from the window itself. The default point (10,
    // 10) lies inside a centred 4 x 4 image, which covers 8 to 11 both ways.
    static COLORREF Shown(MButtonFlat& button, int x = 10, int y = 10)
    {
        button.Invalidate(FALSE);
        button.UpdateWindow();
        const HDC dc = GetDC(button.m_hWnd);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(button.m_hWnd, dc);
        return c;
    }
    // Sends straight to the window procedure, so the handler has finished on return. Coordinates
    // are relative to the button, and anything from 20 up is outside it.
    static void Mouse(CWnd& wnd, UINT message, int x, int y) { wnd.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }

    guitest::ResourceModule m_resources;
    std::vector<uint8_t> m_bytes;
    guitest::CommandParent m_parent;
};

} // namespace

TEST_F(FlatButtonsTest, AClickReleasedInsideSendsCode100AndTogglesChecked)
{
    MButtonFlat button;
    Attach(button);
    Mouse(button, WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(button.IsPressed());
    Mouse(button, WM_LBUTTONUP, 50, 50);
    EXPECT_TRUE(m_parent.commands.empty()) << "released outside: nothing";
    EXPECT_FALSE(button.GET_CHECK());

    Mouse(button, WM_LBUTTONDOWN, 5, 5);
    Mouse(button, WM_LBUTTONUP, 5, 5);
    // The total of one also confirms that the first press, released at (50, 50), left no command
    // behind.
    ASSERT_EQ(m_parent.commands.size(), 1u);
    EXPECT_EQ(m_parent.commands[0], std::make_pair(301u, 100u));
    EXPECT_TRUE(button.GET_CHECK());
    EXPECT_FALSE(button.IsHot());
    EXPECT_EQ(::GetCapture(), nullptr);
    button.DestroyWindow();
}

TEST_F(FlatButtonsTest, ImagesByHoverAndTheClassSwitches)
{
    MButtonFlat button;
    Attach(button, 0, 1);
    // (20 - 4) / 2 = 8 in both directions.
    EXPECT_EQ(button.ImagePosition(), CPoint(8, 8)) << "centred";
    EXPECT_EQ(Shown(button), kCells[0]) << "normal image away from the mouse";
    Mouse(button, WM_MOUSEMOVE, 3, 3);
    EXPECT_EQ(Shown(button), kCells[1]) << "highlight image under the mouse";
    EXPECT_EQ(::GetCapture(), button.m_hWnd);
    // x = 40 is beyond the 20 pixel width, so this move ends the hover state and brings the normal
    // image back.
    Mouse(button, WM_MOUSEMOVE, 40, 3);
    EXPECT_EQ(Shown(button), kCells[0]);

    button.SET_CHECK(true); // type 0: checked looks unchecked
    const HDC dc = GetDC(button.m_hWnd);
    // Called for the repaint alone; the corner is then read through the DC that is held open
    // across several repaints.
    Shown(button);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE)) << "no sunken edge";
    MButtonFlat::mg_bhighlight = false;
    EXPECT_EQ(Shown(button), kCells[1]) << "the highlight image at all times";
    MButtonFlat::mg_bflat = false;
    Shown(button);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << "ends with a raised edge";
    EXPECT_EQ(GetPixel(dc, 19, 19), GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(button.m_hWnd, dc);
    button.DestroyWindow();
}

TEST_F(FlatButtonsTest, CheckedTypeOneShowsSunkenAndDisabledEmbosses)
{
    MButtonFlat button;
    Attach(button, 1, 1);
    button.SET_CHECK(true);
    const HDC dc = GetDC(button.m_hWnd);
    EXPECT_EQ(Shown(button, 11, 11), kCells[0]) << "the image moved one pixel down and right";
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNSHADOW)) << "sunken";
    // Disabling must reach both the button's own flag and the window's enabled state, so the two
    // are checked separately.
    button.ENABLE(false);
    EXPECT_FALSE(button.ENABLED());
    EXPECT_FALSE(button.IsWindowEnabled());
    EXPECT_EQ(Shown(button, 10, 10), GetSysColor(COLOR_BTNSHADOW)) << "embossed silhouette";
    ReleaseDC(button.m_hWnd, dc);
    button.DestroyWindow();
}

TEST_F(FlatButtonsTest, CaptionRectanglesByLayout)
{
    struct Case {
        int layout;
        CRect caption;
        CPoint image;
    };
    // The image is 4 wide and keeps a gap of 2. Layout 2 puts it at x = 2, so the caption starts
    // at 2 + 4 + 2 = 8; layout 3 puts it at 20 - 4 - 2 = 14, so the caption ends at 14 - 2 = 12.
    const Case cases[] = {
        {0, CRect(0, 0, 20, 20), CPoint(0, 0)},
        {1, CRect(0, 0, 0, 0), CPoint(8, 8)},
        {2, CRect(8, 0, 20, 20), CPoint(2, 8)},
        {3, CRect(2, 0, 12, 20), CPoint(14, 8)},
    };
    guitest::CleanPrompter prompter;
    for (const Case& c : cases) {
        MButtonFlat button;
        Attach(button, 0, c.layout);
        EXPECT_EQ(button.CaptionRect(), c.caption) << c.layout;
        EXPECT_EQ(button.ImagePosition(), c.image) << c.layout;
        button.DestroyWindow();
    }
    EXPECT_TRUE(guitest::TakePrompts().empty());
    MButtonFlat unfinished;
    // Layout 4 is answered with a prompt and the whole client area as caption rectangle. The
    // earlier check for no prompts makes sure that the one counted below comes from here.
    Attach(unfinished, 0, 4);
    EXPECT_EQ(unfinished.CaptionRect(), CRect(0, 0, 20, 20));
    const auto prompts = guitest::TakePrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, L"Not Yet Implemented");
    unfinished.DestroyWindow();
}

TEST_F(FlatButtonsTest, CycleStepsOnTimerAndRemovesFirstOrAll)
{
    MButtonFlatCycle button;
    Attach(button);
    button.SET_CYCLE({3, 1, 3, 3, 2});
    button.REMOVE_FROM_CYCLE(3, false);
    EXPECT_EQ(button.Cycle(), (std::vector<int>{1, 3, 3, 2}));
    button.REMOVE_FROM_CYCLE(3, true);
    EXPECT_EQ(button.Cycle(), (std::vector<int>{1, 2}));

    // Two timer requests fail in a row, so START has to go on to a third identifier before it
    // counts as running.
    hvn::win::RefuseNextTimers(2);
    button.START();
    EXPECT_TRUE(button.RUNNING()) << "the third identifier is taken";
    EXPECT_EQ(button.NormalImage(), 2) << "the entry after the position";
    // A tick sent by hand avoids waiting for real time. The list is {1, 2} and 2 is showing, so
    // the step wraps round to 1 and sets the normal and the highlight image alike.
    button.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(button.NormalImage(), 1);
    EXPECT_EQ(button.HighlightImage(), 1);
    button.STOP();
    EXPECT_FALSE(button.RUNNING());

    button.CLEAR_CYCLE();
    button.START();
    button.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(button.NormalImage(), 1) << "an empty list changes nothing";
    button.STOP();
    button.DestroyWindow();
}

TEST_F(FlatButtonsTest, WaitButtonRunsBackAndForthOrLoops)
{
    struct Case {
        bool repeat;
        int frames;
        std::vector<int> shown;
    };
    // Going back and forth, the last frame shows once at the turn but frame 0 shows twice (1, 0,
    // 0, 1). With auto repeat, frame 4 is followed directly by 0. A single frame has nowhere to
    // step and stays at 0.
    const Case cases[] = {
        {false, 5, {0, 1, 2, 3, 4, 3, 2, 1, 0, 0, 1, 2}},
        {true, 5, {0, 1, 2, 3, 4, 0, 1}},
        {false, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<uint8_t> bytes = Strip(c.frames);
        // The same identifier is registered again for every case, with a strip as wide as that
        // case needs.
        hvn::win::RegisterResource(m_resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(kStrip + 1), bytes.data(),
                                   bytes.size());
        MButtonWait wait;
        ASSERT_TRUE(wait.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 8, 8), &m_parent, 302));
        ASSERT_TRUE(wait.SET_IMAGE_LIST(kStrip + 1, 4));
        if (c.repeat)
            wait.SET_AUTO_REPEAT();
        wait.START();
        EXPECT_TRUE(wait.Running());
        // Drawing goes to a memory raster through a hand-made DRAWITEMSTRUCT, so the frame can be
        // read without the window being painted.
        guitest::Raster raster(8, 8);
        DRAWITEMSTRUCT dis{};
        dis.hDC = raster.Hdc();
        dis.rcItem = RECT{0, 0, 8, 8};
        wait.DrawItem(&dis);
        wait.DrawItem(&dis);
        EXPECT_EQ(wait.CurrentFrame(), 0) << "repaints without a tick do not step";
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // It takes a tick and a repaint together to advance, and the first pair still shows
            // frame 0.
            wait.SendMessage(WM_TIMER, 1);
            wait.DrawItem(&dis);
            EXPECT_EQ(raster.At(2, 2), kCells[c.shown[i]]) << i;
        }
        // There is no STOP before this: destroying the window has to end the animation by itself.
        wait.DestroyWindow();
        EXPECT_FALSE(wait.Running());
    }
    MButtonWait refused;
    EXPECT_FALSE(refused.SET_IMAGE_LIST(kStrip, 0)) << "no frame width";
    EXPECT_FALSE(refused.SET_IMAGE_LIST(9999, 4)) << "no bitmap";
}

TEST_F(FlatButtonsTest, LabelFontsAndCaption)
{
    // A size of -999 leaves the height of the default GUI font as it is.
    MLabel keeps(L"Hello", -999);
    MLabel sized(L"Hello", 12);
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    EXPECT_EQ(keeps.FontDescription().lfHeight, gui.lfHeight);
    // 12 * 96 / 72 = 16; the negative sign asks for character height instead of cell height.
    EXPECT_EQ(sized.FontDescription().lfHeight, -16) << "12 points at 96 pixels an inch";
    sized.SetFontBold(true).SetFontItalic(true).SetFontName(L"A face name that is much longer than thirty-one");
    EXPECT_EQ(sized.FontDescription().lfWeight, 700);
    // lfFaceName holds 32 characters including the closing null, which leaves 31 for the name.
    EXPECT_EQ(std::wstring(sized.FontDescription().lfFaceName).size(), 31u) << "cut to the field";

    ASSERT_TRUE(sized.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 30), &m_parent, 303));
    CString text;
    sized.GetWindowText(text);
    EXPECT_EQ(std::wstring(text), L"Hello") << "the constructor's caption reaches the window";
    // Text 55 is in the table and 56 is not, so the second lookup has to clear the caption instead
    // of leaving the old one.
    guitest::Texts texts({{55, L"From the table"}});
    sized.SetTextFromResource(55);
    sized.GetWindowText(text);
    EXPECT_EQ(std::wstring(text), L"From the table");
    sized.SetTextFromResource(56);
    sized.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty()) << "unknown text: empty caption";
    sized.SetBackgroundColor(RGB(10, 20, 30));
    sized.Invalidate(FALSE);
    sized.UpdateWindow();
    const HDC dc = GetDC(sized.m_hWnd);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
    ReleaseDC(sized.m_hWnd, dc);
    sized.DestroyWindow();
}
