// The frame's status bar: how its panes share the width, where the progress control goes,
// what a double-click and the tooltip hit test answer, and a style change's text.
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/CDocView.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mainframe/bars/MStatusBar.h"
#include "ui/mainframe/tests/StatusBarFrame.h"

namespace {

using status_bar_test::Frame;

// A real status bar on a 400 by 300 popup frame, so every rectangle and edge below comes from the
// live control. The borders are read once after SetupPanes; borders[2] is the gap between two
// panes, and borders[0] is the offset where the first pane starts.
struct Bar {
    Frame frame;
    MStatusBar bar;
    int borders[3] = {0, 0, 0};

    Bar()
    {
        EXPECT_TRUE(frame.Create(nullptr, L"Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        EXPECT_TRUE(bar.Create(&frame));
        EXPECT_TRUE(bar.SetupPanes());
        bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    }
    ~Bar()
    {
        // The bar is a child of the frame, so its window goes first, while its parent still
        // exists.
        bar.DestroyWindow();
        frame.DestroyWindow();
    }
    int Gap() const { return borders[2]; }
    std::vector<int> Edges() const
    {
        std::vector<int> edges(size_t(bar.GetCount()));
        // SB_GETPARTS fills in the right edge of each pane in client coordinates. The array has to
        // hold as many entries as the count passed in wParam.
        bar.SendMessage(SB_GETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
        return edges;
    }
    CRect Item(int index) const
    {
        CRect r;
        bar.GetItemRect(index, &r);
        return r;
    }
    // The control's window in the bar's client coordinates.
    CRect ControlRect(CWnd& control) const
    {
        CRect r;
        control.GetWindowRect(&r);
        // Only the top left corner is converted from screen to client coordinates; the width and
        // height are carried over unchanged.
        POINT corner{r.left, r.top};
        ScreenToClient(bar.m_hWnd, &corner);
        return CRect(corner.x, corner.y, corner.x + r.Width(), corner.y + r.Height());
    }
};

TEST(StatusBar, StretchingPanesShareWhatIsFreeAndKeepTheirWidthsWithout)
{
    struct Case {
        int free;
        int firstShare, secondShare;
    };
    // An odd pixel goes to the later stretching pane: 101 is split as 50 and 51, and a single free
    // pixel goes wholly to the second. With a negative remainder nobody shrinks, so the panes
    // simply run past the right end.
    const Case cases[] = {{101, 50, 51}, {1, 0, 1}, {0, 0, 0}, {-40, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        Bar b;
        // 400 + gap - 3 * (gap + 6) - (first + second + fixed) = free.
        const int gap = b.Gap(), first = 50, fixed = 100;
        // The formula above solved for the second width. With a gap of 2 and 101 free it gives 402
        // - 24 - 50 - 100 - 101 = 127. Taking the gap from the control keeps the free amount exact
        // whatever the gap is.
        const int second = 400 + gap - 3 * (gap + 6) - first - fixed - c.free;
        b.bar.SetPaneInfo(0, 0, SBPS_STRETCH, first);
        b.bar.SetPaneInfo(1, 0, SBPS_STRETCH, second);
        b.bar.SetPaneInfo(2, 0, SBPS_NOBORDERS, fixed);
        const std::vector<int> edges = b.Edges();
        ASSERT_EQ(edges.size(), 3u);
        // A pane takes up its set width plus 6, plus its share when it stretches, and the next one
        // starts a gap later. The third pane has no stretch style and therefore gets no share.
        EXPECT_EQ(edges[0], b.borders[0] + first + 6 + c.firstShare);
        EXPECT_EQ(edges[1], edges[0] + gap + second + 6 + c.secondShare);
        EXPECT_EQ(edges[2], edges[1] + gap + fixed + 6);
    }
}

TEST(StatusBar, ProgressControlSitsInsideItsPaneWithRoomForThePercentageWhenAsked)
{
    struct Case {
        UINT style;
        bool room;
    };
    const Case cases[] = {{SBPS_NORMAL, false}, {SBPS_NORMAL, true}, {SBPS_NOBORDERS, false}, {SBPS_NOBORDERS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.room);
        Bar b;
        b.bar.SetPaneInfo(0, 0, SBPS_STRETCH, 60);
        b.bar.SetPaneInfo(1, 0, SBPS_NOBORDERS, 80);
        ASSERT_TRUE(b.bar.CreateProgressPane());
        MStatusBar::MPaneInfo* info = b.bar.GetPaneExtra(MStatusBar::kProgressPane);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->m_progress.m_hWnd);
        EXPECT_EQ(info->m_progress.GetDlgCtrlID(), MStatusBar::kProgressPane);
        EXPECT_EQ(info->m_progress.GetPos(), 0);
        int low = -1, high = -1;
        info->m_progress.GetRange(low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 100);
        EXPECT_TRUE(b.bar.GetPaneStyle(2) & MStatusBar::kControlPane);

        // The flag has to be set before SetPaneInfo, because the rectangles are read straight
        // after that call and nothing later asks for another layout.
        info->m_roomForPercentage = c.room;
        b.bar.SetPaneInfo(2, 0, c.style | MStatusBar::kControlPane, 120);
        CRect want = b.Item(2);
        ASSERT_FALSE(want.IsRectEmpty());
        // A pane with borders insets the control; a borderless one gives it the whole item. With a
        // gap of 2 and borders[0] of 0, an item of (100, 0, 220, 20) leaves (102, 1, 218, 18).
        if (c.style != SBPS_NOBORDERS)
            want = CRect(want.left + b.Gap(), want.top + b.borders[0] + 1, want.right - b.Gap(),
                         want.bottom - b.borders[0] - 2);
        if (c.room)
            want.left += b.bar.GetTextWidth(L"100");
        EXPECT_EQ(b.ControlRect(info->m_progress), want);
        EXPECT_EQ(CRect(info->m_controlRect), want);
        CRect inner;
        ASSERT_TRUE(b.bar.GetPaneInnerRect(2, inner));
        // The inner rectangle does not take the percentage's room off; only the control moves
        // right by the width of the text.
        EXPECT_EQ(inner.left + (c.room ? b.bar.GetTextWidth(L"100") : 0), want.left);
    }
    // If the width were 0, the cases with and without room would expect the same rectangle and
    // prove nothing.
    EXPECT_GT(Bar().bar.GetTextWidth(L"100"), 0) << "the room is a real width";
}

TEST(StatusBar, ProgressPaneNeedsAWindowAndThreePanes)
{
    // Create is never called here, so these calls must answer failure without a window to ask.
    MStatusBar windowless;
    EXPECT_FALSE(windowless.CreateProgressPane());
    EXPECT_FALSE(windowless.SetPaneTextNow(0, L"x"));
    EXPECT_EQ(windowless.OnToolHitTest(CPoint(1, 1), nullptr), -1);

    Bar b;
    const UINT two[] = {0, 0};
    // Two indicators leave only indexes 0 and 1, so the progress pane at index 2 cannot be made
    // and any access to it throws.
    ASSERT_TRUE(b.bar.SetIndicators(two, 2));
    EXPECT_FALSE(b.bar.CreateProgressPane());
    EXPECT_THROW(b.bar.SetPaneInfo(2, 0, 0, 10), CInvalidArgException);
    CRect r;
    EXPECT_THROW(b.bar.GetPaneInnerRect(5, r), CInvalidArgException);
}

TEST(StatusBar, DoubleClickOnAPaneTellsTheParentItsIdAndBetweenPanesNothing)
{
    Bar b;
    b.bar.SetPaneInfo(0, 11, SBPS_STRETCH, 60);
    b.bar.SetPaneInfo(1, 12, SBPS_NORMAL, 80);
    b.bar.SetPaneInfo(2, 13, SBPS_NOBORDERS, 90);
    const std::vector<int> edges = b.Edges();
    // Without a positive gap there would be no point between the panes to click on.
    ASSERT_GT(b.Gap(), 0);
    const int y = b.Item(0).CenterPoint().y;
    struct Case {
        int x;
        std::vector<WPARAM> heard;
    };
    // Right edges are exclusive and left edges inclusive: edges[0] - 1 is the last pixel of pane
    // 0, and with a gap of 2 the point edges[0] + 1 lies between the panes. The parent hears the
    // pane's id, such as 11, and not its index.
    const Case cases[] = {
        {b.Item(0).left + 1, {11}},
        {edges[0] - 1, {11}},
        {edges[0] + b.Gap() / 2, {}}, // the gap between panes 0 and 1
        {b.Item(1).left, {12}},
        {b.Item(2).CenterPoint().x, {13}},
        {edges[2] + 1, {}}, // right of the last pane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        b.frame.doubleClicked.clear();
        b.bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.x, y));
        EXPECT_EQ(b.frame.doubleClicked, c.heard);
    }
}

TEST(StatusBar, ToolHitTestAnswersTheControlThePaneOrNothing)
{
    Bar b;
    b.bar.SetPaneInfo(0, 0, SBPS_STRETCH, 60);
    b.bar.SetPaneInfo(1, 0, SBPS_NOBORDERS, 80);
    ASSERT_TRUE(b.bar.CreateProgressPane());
    b.bar.SetPaneInfo(2, 0, SBPS_NOBORDERS | MStatusBar::kControlPane, 90);
    b.bar.GetPaneExtra(0)->m_text = L"status";
    b.bar.GetPaneExtra(2)->m_text = L"progress";
    const std::vector<int> edges = b.Edges();

    TOOLINFO tool{};
    // Set beforehand to show that a hit on the control clears this flag instead of leaving what
    // the caller had.
    tool.uFlags = TTF_CENTERTIP;
    CWnd& control = b.bar.GetPaneExtra(2)->m_progress;
    // The control answers 5 for pane 2 of three, beyond the pane indexes 0 to 2, so a caller can
    // tell the control from the pane beneath it.
    EXPECT_EQ(b.bar.OnToolHitTest(b.ControlRect(control).CenterPoint(), &tool), 2 + 3);
    EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(control.m_hWnd));
    EXPECT_EQ(tool.hwnd, b.bar.m_hWnd);
    EXPECT_FALSE(tool.uFlags & TTF_CENTERTIP);
    EXPECT_TRUE(tool.uFlags & TTF_IDISHWND);
    EXPECT_STREQ(tool.lpszText, L"progress");

    tool = TOOLINFO{};
    EXPECT_EQ(b.bar.OnToolHitTest(b.Item(0).CenterPoint(), &tool), 0);
    EXPECT_EQ(CRect(tool.rect), b.Item(0));
    EXPECT_STREQ(tool.lpszText, L"status");
    EXPECT_EQ(b.bar.OnToolHitTest(CPoint(edges[0] + b.Gap() / 2, b.Item(0).CenterPoint().y), &tool), -1);

    // A hidden control leaves its pane to answer.
    control.ShowWindow(SW_HIDE);
    // The tool record may be null when only the index is wanted.
    EXPECT_EQ(b.bar.OnToolHitTest(b.Item(2).CenterPoint(), nullptr), 2);
}

TEST(StatusBar, StyleChangeSendsTheTextAtOnceAndAStretchChangeLaysOut)
{
    Bar b;
    b.bar.SetPaneInfo(0, 0, SBPS_NORMAL, 60);
    b.bar.SetPaneInfo(1, 0, SBPS_NORMAL, 80);
    // With FALSE the text is stored but not yet sent to the control, so the text read back below
    // must have arrived through the style change.
    b.bar.SetPaneText(1, L"waiting", FALSE);
    const std::vector<int> before = b.Edges();
    b.bar.SetPaneInfo(1, 0, SBPS_NOBORDERS, 80);
    EXPECT_EQ(b.Edges(), before) << "no new layout for a border change";
    wchar_t text[32] = {};
    // The high word of the SB_GETTEXT answer holds the drawing type, which shows whether the text
    // was sent with the new border style or the old one.
    const LRESULT answer = b.bar.SendMessage(SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"waiting");
    EXPECT_TRUE(HIWORD(answer) & SBT_NOBORDERS) << "sent with the new style";
    EXPECT_FALSE(b.bar.GetPaneStyle(1) & SBPS_STRETCH);

    b.bar.SetPaneInfo(0, 0, SBPS_STRETCH, 60);
    EXPECT_GT(b.Edges()[0], before[0]) << "the stretching pane takes what is free";

    // The height is set by message and not through a setter, so the bar has to notice the message
    // itself for GetMinHeight to answer 37.
    b.bar.SendMessage(SB_SETMINHEIGHT, 37);
    EXPECT_EQ(b.bar.GetMinHeight(), 37);
}

} // namespace
