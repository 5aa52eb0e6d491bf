// Dialog bars with their caption buttons, the dock bars that make room in a column and
// hide the right side, and the dock context's drags, corner resizes and docking toggles,
// on the platform's docking layout model with scripted input and the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mfc/CDocView.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Animation.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/docking/CDockBarEx.h"
#include "ui/controlkit/docking/CDockContextEx.h"
#include "ui/controlkit/docking/CDragTabCtrl.h"

namespace {

// A dialog bar whose height and auto-resizing the test sets; an auto-resizable one takes
// the height it is resized to.
class TestBar : public CDialogBarEx {
public:
    TestBar(int height, bool autoResizable = false) : m_height(height), m_auto(autoResizable) {}
    // The page height alone. The window is taller by the caption, so a docked bar of 200 is
    // expected to measure 200 plus GetGapGripperHeight().
    int GetHeight() const override { return m_height; }
    // While least is negative the bar reports its present height as its least and so has nothing
    // to give. With least at 60, a bar of 120 can give up 60.
    int LeastHeight() const override { return least >= 0 ? least : m_height; }
    bool IsAutoResizable() const override { return m_auto; }
    // Takes the height as given, without clamping it to LeastHeight(). The counter lets a test
    // tell an automatic resize from a height that merely stayed the same.
    void Resize(int height, bool) override
    {
        m_height = height;
        ++resizes;
    }
    // While floating, a committed positive length is stored as the height when LM_LENGTHY is set
    // and as the width otherwise. A query without LM_COMMIT changes nothing and gets the stored
    // size. A docked bar is measured by the base class.
    CSize CalcDynamicLayout(int length, DWORD mode) override
    {
        if (IsFloating() && (mode & LM_COMMIT) && length > 0) {
            if (mode & LM_LENGTHY)
                m_height = length;
            else
                m_width = length;
        }
        if (IsFloating())
            return CSize(m_width, m_height);
        return CDialogBarEx::CalcDynamicLayout(length, mode);
    }
    void UpdateAllDialogBars() override { ++updates; }

    int m_height;
    // Used for layout only while the bar floats.
    int m_width = 200;
    bool m_auto;
    int least = -1;
    int resizes = 0;
    int updates = 0;
};

class Docking : public ::testing::Test {
protected:
    // The extended dock bars are installed before any bar is added, since Add() docks straight
    // onto them.
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
        CDockBarEx::FrameEnableDocking(&m_frame, CBRS_ALIGN_ANY, false, false, 0);
        // A setting of the class and not of one bar, so it is set again for each test whatever an
        // earlier one left behind.
        CDialogBarEx::SetAllowDragging(true);
    }
    void TearDown() override
    {
        // The bars go while the frame they are docked in still exists. In the next step the frame
        // deletes its own object, so m_frame must not be used after that.
        m_bars.clear();
        m_frame.DestroyWindow();
        MSG msg;
        // The message queue belongs to the thread and outlasts the windows. What is left in it
        // would otherwise be dispatched during the next test.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    // Creates a bar, docks it and hands it to m_bars. The reference stays good while further bars
    // are added, because the vector holds pointers, and ends when m_bars is cleared.
    TestBar& Add(int height, bool autoResizable = false, UINT side = AFX_IDW_DOCKBAR_RIGHT)
    {
        auto bar = std::make_unique<TestBar>(height, autoResizable);
        // The control ID follows from the number of bars already there: 0xE900 for the first,
        // 0xE901 for the second.
        EXPECT_TRUE(bar->Create(&m_frame, 139, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_SIZE_DYNAMIC,
                                UINT(0xE900 + m_bars.size())));
        bar->EnableDocking(CBRS_ALIGN_ANY);
        bar->SetDrawGripper(false);
        // Stacked in one column, each below the last.
        CRect below(880, 10 + 400 * int(m_bars.size()), 890, 20 + 400 * int(m_bars.size()));
        // DockControlBar takes screen coordinates. The second bar asks for client y 410 to 420 and
        // the third for 810 to 820, so each one's place falls below the one before. The first
        // passes no rectangle.
        m_frame.ClientToScreen(&below);
        m_frame.DockControlBar(bar.get(), side, m_bars.empty() ? nullptr : &below);
        m_bars.push_back(std::move(bar));
        // The local pointer is empty after the move, so the reference has to come from the vector.
        return *m_bars.back();
    }
    CDockBarEx* Right() { return CDockBarEx::GetDockBar(&m_frame, AFX_IDW_DOCKBAR_RIGHT); }
    static CRect Window(const CWnd& wnd)
    {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    }
    // Dispatches what is waiting and returns as soon as the queue is empty. Tests call it after
    // moving the virtual clock, so that whatever came due gets handled.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
    }
    // A screen point as the bar's window hears it.
    static LPARAM ClientPoint(CWnd& wnd, CPoint screen)
    {
        // The point is a copy, so the caller keeps its screen coordinates. A point left of the bar
        // turns negative here; MAKELPARAM keeps its low 16 bits, which read back as the same
        // number when taken as signed.
        wnd.ScreenToClient(&screen);
        return MAKELPARAM(screen.x, screen.y);
    }
    // Where the cursor must be for the caption button's rectangle to be hit.
    static CPoint Probe(CDialogBarEx& bar, CRect button)
    {
        // A button whose corner converts to screen 500, 100 is probed at 501, 80. The rectangle is
        // a copy, so the one the bar reported is not changed.
        bar.ClientToScreen(&button);
        return CPoint(button.left + 3 - 2, button.top + 3 - 23);
    }

    // Deletes itself with its window.
    CFrameWnd& m_frame = *new CFrameWnd;
    // Owns the bars. Its size also gives the next bar's ID and place, so clearing it starts a new
    // column from the first ID.
    std::vector<std::unique_ptr<TestBar>> m_bars;
};

} // namespace

TEST_F(Docking, FrameDocksOnExtendedDockBars)
{
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
        EXPECT_NE(CDockBarEx::GetDockBar(&m_frame, id), nullptr) << id;
    TestBar& bar = Add(200);
    EXPECT_EQ(bar.GetDockBar(), Right());
    // EnableDocking() in Add() creates the context. The cast checks that it is the extended one,
    // which the drag tests rely on when they use static_cast.
    EXPECT_NE(dynamic_cast<controlkit::CDockContextEx*>(bar.m_pDockContext), nullptr);
    EXPECT_EQ(CDockBarEx::kPinCommand, 11785u);
    EXPECT_EQ(CDockBarEx::kShowHideCommand, 23570u);
}

TEST_F(Docking, CaptionButtonsAndMinimisedHeight)
{
    TestBar& bar = Add(200);
    m_frame.RecalcLayout();
    EXPECT_EQ(Window(bar).Height(), 200 + bar.GetGapGripperHeight());

    struct Case {
        bool pinned;
        bool enabled;
    };
    // Being pinned takes the minimise button away. The state is read after CalculateMinMaxState(),
    // which runs after each change of the pin.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        bar.SetPushpined(c.pinned);
        bar.CalculateMinMaxState();
        EXPECT_EQ(bar.GetEnableMinMaxButton(), c.enabled) << "pinned " << c.pinned;
    }
    bar.SetPushpined(true);
    bar.CalculateMinMaxState();
    bar.ActivateWindow(true); // paints the caption, placing its buttons
    // An empty rectangle would give a probe point that belongs to no button, so the test stops
    // here if the paint placed none.
    ASSERT_FALSE(bar.GetMinMaxRect().IsRectEmpty());
    const CPoint minMax = Probe(bar, bar.GetMinMaxRect());
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(minMax.x, minMax.y)), CDialogBarEx::kHitMinMax);
    // Non-client mouse messages carry the hit code in wParam and the screen point in lParam. A
    // press and a release with the same code make one click.
    bar.SendMessage(WM_NCLBUTTONDOWN, CDialogBarEx::kHitMinMax, MAKELPARAM(minMax.x, minMax.y));
    bar.SendMessage(WM_NCLBUTTONUP, CDialogBarEx::kHitMinMax, MAKELPARAM(minMax.x, minMax.y));
    EXPECT_FALSE(bar.IsMinimized()) << "a pushpinned bar cannot be minimised from its caption";

    bar.SetPushpined(false);
    bar.CalculateMinMaxState();
    // The same click at the same point now works, which shows that the pin, and not a missed
    // button, held it back before.
    bar.SendMessage(WM_NCLBUTTONDOWN, CDialogBarEx::kHitMinMax, MAKELPARAM(minMax.x, minMax.y));
    bar.SendMessage(WM_NCLBUTTONUP, CDialogBarEx::kHitMinMax, MAKELPARAM(minMax.x, minMax.y));
    EXPECT_TRUE(bar.IsMinimized());
    EXPECT_EQ(Window(bar).Height(), 45) << "whatever its page height";
    // The recording must be in place before the restore whose animation it catches. The bar was
    // minimised earlier, outside it, so exactly one entry is expected.
    hvn::win::AnimatedRectsRecording recording;
    bar.SetMinimized(false);
    const auto animations = hvn::win::TakeAnimatedRects();
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(animations[0].animation, IDANI_CAPTION);
    EXPECT_EQ(Window(bar).Height(), 200 + bar.GetGapGripperHeight());
}

TEST_F(Docking, HotButtonsTurnNormalOnceThePointerLeaves)
{
    // Installed before the bar, so that the checks which follow the pointer run on virtual time
    // and the test does not have to wait.
    hvn::win::VirtualClockScope clock;
    TestBar& bar = Add(200);
    m_frame.RecalcLayout();
    bar.ActivateWindow(true);
    const CPoint close = Probe(bar, bar.GetCloseRect());
    ::SetCursorPos(close.x, close.y);
    // The message makes the button hot, while the cursor position set just before is what keeps it
    // hot at the next check.
    bar.SendMessage(WM_NCMOUSEMOVE, HTCLOSE, MAKELPARAM(close.x, close.y));
    EXPECT_EQ(bar.GetCloseState(), 1);
    hvn::win::AdvanceVirtualClock(100);
    Pump();
    EXPECT_EQ(bar.GetCloseState(), 1) << "still under the pointer";
    ::SetCursorPos(close.x - 200, close.y + 300);
    // The test sends no message for the new position. The bar has to notice from the cursor
    // itself, once time has passed, that the pointer has gone.
    hvn::win::AdvanceVirtualClock(100);
    Pump();
    EXPECT_EQ(bar.GetCloseState(), 0);

    // Close pressed and released elsewhere leaves the bar; released over it hides it.
    bar.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(close.x, close.y));
    bar.SendMessage(WM_NCLBUTTONUP, HTNOWHERE, MAKELPARAM(close.x - 200, close.y + 300));
    EXPECT_TRUE(bar.IsVisible());
    bar.SendMessage(WM_NCLBUTTONUP, HTCLOSE, MAKELPARAM(close.x, close.y));
    EXPECT_FALSE(bar.IsVisible());
    // The count runs from the bar's creation, so hovering, the release elsewhere and the hiding
    // together called UpdateAllDialogBars() just once.
    EXPECT_EQ(bar.updates, 1);
}

TEST(CaptionTitle, LongTitlesEndInDotsKeepingOneCharacter)
{
    // Text widths depend on the font in the device context, so the test measures "W..." in the
    // same context that it passes to FitCaptionTitle().
    HDC dc = ::GetDC(nullptr);
    SIZE one{};
    ::GetTextExtentPoint32W(dc, L"W...", 4, &one);
    struct Case {
        const wchar_t* title;
        int width;
        const wchar_t* fitted;
    };
    // At width 0 nothing fits, yet the first character and the dots remain. At exactly the
    // measured width of "W..." the answer is the same text, and with 1000 to spare a short title
    // gets no dots.
    const Case cases[] = {
        {L"Parts", 1000, L"Parts"},
        {L"Wide title of a box", 0, L"W..."},
        {L"Wide title of a box", int(one.cx), L"W..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCaptionTitle(dc, c.title, c.width), std::wstring(c.fitted)) << c.width;
    const std::wstring middle = FitCaptionTitle(dc, L"Wide title of a box", int(one.cx) * 3);
    // How many characters fit at three times that width depends on the font, so just the bounds
    // are checked: at least two characters of the title, followed by three dots.
    EXPECT_GT(middle.size(), 4u);
    EXPECT_EQ(middle.substr(middle.size() - 3), L"...");
    ::ReleaseDC(nullptr, dc);
}

// ---------------------------------------------------------------- dock bar

TEST_F(Docking, RoomForAMaximisedBar)
{
    // Column bottom = heights (captions included) and the 2 px gaps between the bars, against
    // the available height: a column that ends one pixel past the side is full.
    struct Case {
        int over; // how far the column passes the available height
        bool autoNeighbour;
        bool pinnedNeighbour;
        int autoResizes;
        int lowerHeight; // the lowest bar, which can shrink to 60 (its content scrolls)
    };
    // One pixel too many is taken from the lowest bar, 120 to 119. At 90 too many it gives its 60
    // and stops at its least height, leaving the column 30 too long. An auto-resizable neighbour
    // gives the pixel instead, and pinned bars give nothing.
    const Case cases[] = {
        {0, false, false, 0, 120},
        {1, false, false, 0, 119},
        {90, false, false, 0, 60},
        {1, true, false, 1, 120},
        {1, false, true, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "over " << c.over << " auto " << c.autoNeighbour << " pinned "
                                        << c.pinnedNeighbour);
        // Destroys the bars of the previous case, so that each case begins with an empty column.
        m_bars.clear();
        TestBar& top = Add(100);
        TestBar& neighbour = Add(150, c.autoNeighbour);
        TestBar& lower = Add(120);
        lower.least = 60;
        // The one flag pins both lower bars, which leaves the column with no bar that may shrink.
        neighbour.SetPushpined(c.pinnedNeighbour);
        lower.SetPushpined(c.pinnedNeighbour);
        m_frame.RecalcLayout();
        // Read after the layout pass, which gives the side its size.
        const int available = Right()->_GetSizeMax();
        ASSERT_GT(available, 0);
        // The top bar restored to a height that passes the column's end by `over`.
        const int before = Right()->_CalculateBottomPosition(&top);
        // Read back instead of taken as 150, because the layout may already have changed the
        // height of an auto-resizable neighbour.
        const int neighbourHeight = neighbour.GetHeight();
        // The column's bottom moves one for one with the top bar's height. With 600 available, a
        // bottom at 450 and over at 1, the bar grows by 151 and the column ends at 601.
        top.m_height += available + c.over - before;
        // No layout pass has run since the height changed, so this result must come from the bars'
        // heights and not from their windows.
        const int bottom = Right()->_CalculateBottomPosition(&top);
        EXPECT_EQ(bottom, top.m_height + neighbourHeight + 120 + 3 * top.GetGapGripperHeight() + 2 * 2);
        ASSERT_EQ(bottom, available + c.over);
        // Resizes made by the layout pass above must not count towards those of
        // MaximizeDialogBar().
        neighbour.resizes = 0;
        // Succeeds even when the bars below cannot give enough room, as in the case that is 90
        // over.
        EXPECT_TRUE(Right()->MaximizeDialogBar(&top));
        EXPECT_EQ(neighbour.resizes, c.autoResizes);
        EXPECT_EQ(lower.GetHeight(), c.lowerHeight) << "shrunk from the bottom up, never a pushpinned bar";
        EXPECT_FALSE(lower.IsMinimized() || neighbour.IsMinimized()) << "no bar folds unless the person folds it";
        if (c.autoNeighbour)
            EXPECT_EQ(neighbour.GetHeight(), neighbourHeight - c.over) << "the column ends at the side's end";
    }
}

TEST_F(Docking, UnpinnedRightSideHidesOnceThePointerLeaves)
{
    hvn::win::VirtualClockScope clock;
    testsupport::ResourceModule resources;
    // Keeps the bitmap bytes alive for as long as the resources are used. When the outer vector
    // grows, the inner ones are moved and keep their buffers, so the pointers already registered
    // stay valid.
    std::vector<std::vector<uint8_t>> bitmaps;
    auto bitmap = [&](UINT id, int w, int h) {
        // A 40-byte BITMAPINFOHEADER followed by 24-bit rows padded to four bytes. At 20 by 22 a
        // row takes 60 bytes and the whole 1360. Fields left at zero mean an uncompressed bitmap
        // without a palette.
        std::vector<uint8_t> bytes(40 + size_t(((w * 3 + 3) & ~3) * h), 0);
        const uint32_t head[3] = {40, uint32_t(w), uint32_t(h)};
        std::memcpy(bytes.data(), head, sizeof head);
        // The low bytes of biPlanes and biBitCount: one plane, 24 bits a pixel.
        bytes[12] = 1;
        bytes[14] = 24;
        bitmaps.push_back(std::move(bytes));
        hvn::win::RegisterResource(resources.Handle(), RT_BITMAP, MAKEINTRESOURCEW(id), bitmaps.back().data(),
                                   bitmaps.back().size());
    };
    bitmap(1374, 20, 22);
    bitmap(1377, 20, 22);
    bitmap(1375, 24, 30);
    bitmap(1373, 24, 30);
    bitmap(1376, 20, 4);
    TestBar& bar = Add(200);
    CDockBarEx* right = Right();
    right->SetButtonBarDelimiterId(1376);
    // The first entry is shown while the side is pinned and the second while it is not. The zeros
    // are looks that have no bitmap of their own.
    right->AddPinButton({1374, 1377, 0, 0, 0, 0, 0, 0});
    right->AddShowHideButtonEx({1375, 1373, 0, 0, 0, 0, 0, 0});
    // The 22 is the height of the pin bitmap, so the show/hide button starts at 29, below it.
    EXPECT_EQ(right->_GetShowHideExButtonTop(), 4 + 22 + 3);
    // The 24 is the wider of the two button bitmaps; the pin's 20 does not count.
    EXPECT_EQ(right->_GetButtonsBarWidth(), 24 + 4);
    m_frame.RecalcLayout();
    const int shownWidth = Window(*right).Width();
    EXPECT_EQ(Window(bar).left - Window(*right).left, 24 + 4) << "bars stand right of the buttons";

    // Taken while the side is shown. The test goes on using this rectangle after the side has
    // narrowed.
    CRect inside = Window(*right);
    ::SetCursorPos(inside.left + 30, inside.top + 100);
    // The cursor was put over the side first, so that the watch started by unpinning finds no
    // reason to hide it yet.
    right->SendMessage(WM_COMMAND, CDockBarEx::kPinButtonId, 0); // arrives as its low 16 bits
    EXPECT_FALSE(right->IsPinned());
    EXPECT_TRUE(right->IsLeaveWatchRunning());
    hvn::win::AdvanceVirtualClock(100);
    Pump();
    EXPECT_FALSE(right->IsHidden()) << "the pointer is still over it";
    ::SetCursorPos(inside.left - 300, inside.top + 100);
    hvn::win::AdvanceVirtualClock(100);
    Pump();
    EXPECT_TRUE(right->IsHidden());
    EXPECT_EQ(Window(*right).Width(), 24 + 2) << "the widest button plus 2";

    struct Look {
        UINT state;
        UINT pin;
        UINT showHide;
    };
    // ODS_SELECTED falls on an empty entry and must give the same pair as the normal state.
    for (const Look l : {Look{0, 1377, 1373}, Look{ODS_SELECTED, 1377, 1373}}) // hidden, not pinned
        EXPECT_EQ(std::make_pair(right->GetPinBitmap(l.state), right->GetShowHideBitmap(l.state)),
                  std::make_pair(l.pin, l.showHide)) << "looks without a bitmap show the normal one";

    // Below the buttons the pointer brings it back; pinned, it stays.
    right->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, right->_GetButtonsBarHeigh() + 10));
    EXPECT_FALSE(right->IsHidden());
    EXPECT_EQ(Window(*right).Width(), shownWidth);
    // The other command number works the same pin: kPinButtonId released it above and kPinCommand
    // sets it here.
    right->SendMessage(WM_COMMAND, CDockBarEx::kPinCommand, 0);
    EXPECT_TRUE(right->IsPinned());
    EXPECT_EQ(right->GetPinBitmap(), 1374u);
    EXPECT_EQ(right->GetShowHideBitmap(), 1375u);
    EXPECT_FALSE(right->IsLeaveWatchRunning());
    // The cursor still stands 300 left of the side, because the move message above did not shift
    // it. Only the pin keeps the side open now.
    hvn::win::AdvanceVirtualClock(300);
    Pump();
    EXPECT_FALSE(right->IsHidden());
}

// The scroll bar shows as soon as the lowest bar would end past the side, gaps between the
// bars counted: not a pixel of a bar is left out of reach.
TEST_F(Docking, AColumnEndingPastTheSideByAPixelScrolls)
{
    for (const int over : {0, 1}) {
        SCOPED_TRACE(over);
        m_bars.clear();
        TestBar& top = Add(100);
        Add(100);
        TestBar& lowest = Add(100);
        m_frame.RecalcLayout();
        const int available = Right()->_GetSizeMax();
        // Measured on the windows, so captions and gaps are included. With 600 available, a column
        // of 400 and over at 1, the lowest bar grows by 201 and ends at 601.
        lowest.m_height += available + over - (Window(lowest).bottom - Window(top).top);
        m_frame.RecalcLayout();
        EXPECT_EQ(Window(lowest).bottom - Window(top).top, available + over);
        EXPECT_EQ(Right()->IsScrolling(), over > 0);
    }
}

// Bars stacked taller than the side: a scroll bar right of them, which its arrows, its
// ends and the wheel over a bar move; the focus going into a bar out of sight brings it
// back; once they fit again the bar goes and the side has its width back.
TEST_F(Docking, AColumnTallerThanTheSideScrolls)
{
    TestBar& top = Add(150);
    m_frame.RecalcLayout();
    CDockBarEx* right = Right();
    // Measured with one bar, before the scroll bar appears. The width must return to this value at
    // the end.
    const int fittingWidth = Window(*right).Width();
    EXPECT_FALSE(right->IsScrolling()) << "one bar fits";
    CEdit edit;
    // A control inside the top bar, used twice: the wheel turned over it must reach the side, and
    // giving it the focus must bring it into view.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 60, 100, 80), &top, 1));
    TestBar& middle = Add(300);
    TestBar& lowest = Add(300);
    m_frame.RecalcLayout();
    const int available = right->_GetSizeMax();
    // The heights alone, without the gaps, have to pass the side's end, or the scrolling checks
    // below would prove nothing.
    ASSERT_GT(Window(top).Height() + Window(middle).Height() + Window(lowest).Height(), available + 2);
    ASSERT_TRUE(right->IsScrolling());
    const int scrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(Window(*right).Width(), fittingWidth + scrollWidth + 1) << "the scroll bar stands right of the bars";
    EXPECT_EQ(Window(right->GetScrollBar()).left, Window(top).right);
    EXPECT_EQ(Window(right->GetScrollBar()).Height(), available);
    const int content = Window(lowest).bottom - Window(top).top;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(right->GetScrollBar().m_hWnd, SB_CTL, &info));
    // The range's upper end is inclusive, so content of 900 gives nMax 899. With the page set to
    // the visible height, the furthest position is content less available.
    EXPECT_EQ(std::make_pair(info.nMax + 1, int(info.nPage)), std::make_pair(content, available));

    const int sideTop = Window(*right).top;
    // A scroll bar control identifies itself by its handle in lParam, where a window's own scroll
    // bar would send null.
    const auto scrollWith = [&](UINT code) {
        right->SendMessage(WM_VSCROLL, code, reinterpret_cast<LPARAM>(right->GetScrollBar().m_hWnd));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int position;
    };
    // The steps build on one another. One line down and a notch worth three lines make 4, and one
    // line up leaves 3. Steps past either end must stay at the limit, which is content less
    // available below and 0 above.
    const Step steps[] = {
        {"line down", [&] { scrollWith(SB_LINEDOWN); }, CDockBarEx::kScrollLine},
        {"wheel a notch down over a bar's control",
         [&] { edit.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0); },
         4 * CDockBarEx::kScrollLine},
        {"line up", [&] { scrollWith(SB_LINEUP); }, 3 * CDockBarEx::kScrollLine},
        {"the end", [&] { scrollWith(SB_BOTTOM); }, content - available},
        {"past the end", [&] { scrollWith(SB_PAGEDOWN); }, content - available},
        {"the start", [&] { scrollWith(SB_TOP); }, 0},
        {"past the start", [&] { right->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(right->GetScrollPosition(), step.position) << step.what;
        EXPECT_EQ(Window(top).top, sideTop - step.position) << step.what << ": the bars moved with it";
    }
    // The last step left the position at 0, so the lowest bar ends a full content height below the
    // side's top, outside the visible part.
    EXPECT_EQ(Window(lowest).bottom, sideTop + content);

    // At the end, the focus moving into the top bar's edit scrolls it into sight at the
    // next idle pass.
    scrollWith(SB_BOTTOM);
    ASSERT_LT(Window(edit).top, sideTop);
    edit.SetFocus();
    // No idle pass runs inside the test, so the message that MFC sends on idle is sent by hand.
    right->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_GE(Window(edit).top, sideTop) << "the focus in sight";
    EXPECT_EQ(Window(edit).top, sideTop) << "scrolled no further than needed";

    // The bars are hidden but stay docked. A hidden bar must take no room in the column.
    middle.ShowWindow(SW_HIDE);
    lowest.ShowWindow(SW_HIDE);
    m_frame.RecalcLayout();
    EXPECT_FALSE(right->IsScrolling()) << "the bars fit again";
    EXPECT_EQ(right->GetScrollPosition(), 0);
    EXPECT_EQ(Window(top).top, sideTop);
    EXPECT_EQ(Window(*right).Width(), fittingWidth);
}

// ---------------------------------------------------------------- dock context

TEST_F(Docking, DoubleClickFloatsAndDocksBackOnItsSide)
{
    // Docked on the left, not on the fixture's usual right, so that returning there shows the side
    // was remembered.
    TestBar& bar = Add(200, false, AFX_IDW_DOCKBAR_LEFT);
    m_frame.RecalcLayout();
    auto* context = dynamic_cast<controlkit::CDockContextEx*>(bar.m_pDockContext);
    ASSERT_NE(context, nullptr);
    bar.SetMinimized(true);
    bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_FALSE(bar.IsMinimized()) << "toggling restores";
    // The call that docks goes straight to the context, while the floating above came through the
    // bar's double click.
    context->ToggleDocking();
    EXPECT_FALSE(bar.IsFloating());
    ASSERT_NE(bar.GetDockBar(), nullptr);
    EXPECT_EQ(UINT(bar.GetDockBar()->GetDlgCtrlID()), UINT(AFX_IDW_DOCKBAR_LEFT));
}

TEST_F(Docking, DragsEscapeAndCornerResizes)
{
    TestBar& bar = Add(200);
    m_frame.RecalcLayout();
    auto* context = static_cast<controlkit::CDockContextEx*>(bar.m_pDockContext);
    const CRect docked = Window(bar);
    const CPoint grip(docked.left + 20, docked.top + 5);

    // Escape leaves the bar where it was.
    bar.PostMessage(WM_MOUSEMOVE, 0, ClientPoint(bar, CPoint(300, 300)));
    bar.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    context->StartDrag(grip);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(Window(bar), docked);

    // A minimised bar dragged off its side floats restored.
    bar.SetMinimized(true);
    bar.PostMessage(WM_MOUSEMOVE, 0, ClientPoint(bar, CPoint(100, 300)));
    bar.PostMessage(WM_LBUTTONUP, 0, ClientPoint(bar, CPoint(100, 300)));
    context->StartDrag(grip);
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_FALSE(bar.IsMinimized());

    // The bottom-right corner changes width and height in one movement.
    CFrameWnd* mini = bar.GetDockingFrame();
    ASSERT_NE(mini, nullptr);
    const CRect before = Window(*mini);
    // The right and bottom edges of a rectangle are exclusive, so the last pixel inside the frame
    // lies one less each way.
    const CPoint corner(before.right - 1, before.bottom - 1);
    bar.PostMessage(WM_MOUSEMOVE, 0, ClientPoint(bar, CPoint(corner.x + 40, corner.y + 30)));
    bar.PostMessage(WM_LBUTTONUP, 0, ClientPoint(bar, CPoint(corner.x + 40, corner.y + 30)));
    // TestBar changes m_width only on a committed layout, so comparing with these values shows
    // that the new size was applied and not just drawn. A bar of 200 by 200 would end at 240 by
    // 230.
    const int width = bar.m_width, height = bar.m_height;
    context->StartResize(HTBOTTOMRIGHT, corner);
    EXPECT_EQ(context->GetResizeRect(), CRect(before.left, before.top, before.right + 40, before.bottom + 30));
    EXPECT_EQ(bar.m_width, width + 40);
    EXPECT_EQ(bar.m_height, height + 30);
    EXPECT_EQ(context->GetHitTest(), HTBOTTOMRIGHT);
}

TEST_F(Docking, TabsOfAMinimisedDockedBoxStartNoDrag)
{
    TestBar& bar = Add(200);
    m_frame.RecalcLayout();
    CDragTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &bar, 139));
    tabs.InsertItem(0, L"A");
    tabs.InsertItem(1, L"B");
    tabs.SetCurSel(1);
    RECT second{};
    tabs.GetItemRect(1, &second);
    const CPoint press(second.left + 3, second.top + 3);
    struct Case {
        bool minimised;
        bool drags;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        bar.SetMinimized(c.minimised);
        // Queued before the press, so that a press which waits to see whether the pointer moves
        // finds the move already there.
        tabs.PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(press.x + 40, press.y));
        tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        EXPECT_EQ(tabs.IsDragging(), c.drags) << "minimised " << c.minimised;
        if (c.drags)
            EXPECT_EQ(tabs.GetSrcIndex(), 1);
        tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
        EXPECT_FALSE(tabs.IsDragging());
        // Removes a move that the press did not take, as it would otherwise carry over into the
        // next case.
        Pump();
    }
    tabs.DestroyWindow();
}

TEST(DockBarInstall, BarsDockedOnThePlainSidesMoveOver)
{
    CFrameWnd& frame = *new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
    // MFC's own call, which installs the plain dock bars. Both bars are docked on these first, so
    // the extended sides have something to take over.
    frame.EnableDocking(CBRS_ALIGN_ANY);
    TestBar first(100), second(120);
    ASSERT_TRUE(first.Create(&frame, 139, CBRS_ALIGN_LEFT | CBRS_SIZE_DYNAMIC, 0xE950));
    ASSERT_TRUE(second.Create(&frame, 139, CBRS_ALIGN_LEFT | CBRS_SIZE_DYNAMIC, 0xE951));
    for (TestBar* bar : {&first, &second}) {
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
    }
    CDockBarEx::FrameEnableDocking(&frame, CBRS_ALIGN_ANY, false, false, 0);
    CDockBarEx* left = CDockBarEx::GetDockBar(&frame, AFX_IDW_DOCKBAR_LEFT);
    ASSERT_NE(left, nullptr);
    for (TestBar* bar : {&first, &second}) {
        EXPECT_TRUE(::IsWindow(bar->m_hWnd)) << "not destroyed with the plain side";
        EXPECT_EQ(bar->GetDockBar(), left);
    }
    EXPECT_EQ(left->GetDockedCount(), 2);
    // The bars are local objects, so their windows are destroyed here, ahead of the frame that
    // holds them.
    first.DestroyWindow();
    second.DestroyWindow();
    frame.DestroyWindow();
}
