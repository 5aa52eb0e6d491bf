/*
 * Drives docking, dialog bars, status panes and window update locking with real windows and
 * compares the resulting geometry and state. The Docking tests share a fixture with one frame and
 * three bars: they move bars with DockControlBar, FloatControlBar and ShowControlBar, then read
 * back the rows, screen rectangles or a saved CDockState. The tests outside the fixture build
 * their own windows. The dialog bar test also changes the dialog base units, which live outside
 * its windows, and sets them again before it ends.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockState.h"
#include "platform/tests/ResourceModule.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/RecordingWindow.h"
#include "platform/win/window/Window.h"

namespace {

// A bar of a fixed size.
class SizedBar : public CControlBar {
public:
    BOOL Create(CWnd* parent, UINT id, int width, int height)
    {
        return CreateBar(nullptr, WS_VISIBLE | CBRS_TOP, CRect(0, 0, width, height), parent, id);
    }
};

// The frame is declared before the bars, so the bar objects are destroyed first. TearDown destroys
// the frame window earlier still, while the four objects are alive.
class Docking : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        frame.EnableDocking(CBRS_ALIGN_ANY);
        ASSERT_TRUE(a.Create(&frame, 101, 120, 24));
        ASSERT_TRUE(b.Create(&frame, 102, 80, 24));
        ASSERT_TRUE(c.Create(&frame, 103, 30, 200));
        // Allows each bar on any side; a test that needs fewer sides narrows this again.
        for (SizedBar* bar : {&a, &b, &c})
            bar->EnableDocking(CBRS_ALIGN_ANY);
    }
    void TearDown() override { frame.DestroyWindow(); }

    // The rows of a side as bar ids.
    std::vector<std::vector<int>> Rows(UINT side) const
    {
        // A side without a dock bar and a side without rows both give an empty list. Hidden bars
        // are still listed, because m_rows keeps them.
        CControlBar* bar = frame.GetControlBar(side);
        auto* dockBar = dynamic_cast<CDockBar*>(bar);
        std::vector<std::vector<int>> rows;
        if (!dockBar)
            return rows;
        for (const auto& row : dockBar->m_rows) {
            rows.emplace_back();
            for (CControlBar* b : row)
                rows.back().push_back(b->GetDlgCtrlID());
        }
        return rows;
    }
    static CRect ScreenRect(const CWnd& wnd)
    {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    }

    // Owned by the test; its window dies at the end of the test.
    class Frame : public CFrameWnd {
    public:
        // CFrameWnd deletes itself here by default, which must not happen to a member of the
        // fixture.
        void PostNcDestroy() override {}
    } frame;
    SizedBar a, b, c;
};

TEST_F(Docking, BarsDockInRowsAndARectangleJoinsTheRowItOverlaps)
{
    frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(&c); // its first allowed side: the top
    // Docked without a rectangle, each bar gets a new row after the ones already there.
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101}, {102}, {103}}));

    // Narrowing the allowed sides does not move the bar; docking it again without naming a side
    // does. Its old row, now empty, goes away, and the alignment bits of its style follow the new
    // side.
    c.EnableDocking(CBRS_ALIGN_LEFT);
    frame.DockControlBar(&c);
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101}, {102}}));
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_LEFT), (std::vector<std::vector<int>>{{103}}));
    EXPECT_EQ(c.GetBarStyle() & CBRS_ALIGN_ANY, DWORD(CBRS_ALIGN_LEFT));

    // One pixel right of the first bar: the second joins its row, behind it.
    CRect beside = ScreenRect(a);
    // The rectangle is in screen coordinates. It has the same top as the first bar, which selects
    // the row, and a left edge just past that bar's, which puts it second.
    beside.OffsetRect(1, 0);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &beside);
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101, 102}}));
    const CRect ra = ScreenRect(a), rb = ScreenRect(b), rc = ScreenRect(c);
    // The requested place was one pixel from the first bar's left, but the layout pushes the
    // second along until the two stand edge to edge.
    EXPECT_EQ(rb.left, ra.right);
    EXPECT_EQ(rb.top, ra.top);
    EXPECT_EQ(rc.top, ra.bottom) << "the left side starts below the top rows";

    // Above every row: a row of its own in front.
    CRect above = ScreenRect(a);
    // Moving up by 40 clears the bar's height of 24, so the rectangle overlaps no row.
    above.OffsetRect(0, -40);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &above);
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{102}, {101}}));

    // The view gets what the bars leave.
    CWnd view;
    // The pane id marks this child as the one that RecalcLayout fits into the remaining space; the
    // 1 x 1 start size shows that the final size comes from the layout.
    ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_PANE_FIRST));
    frame.RecalcLayout();
    const CRect rv = ScreenRect(view);
    EXPECT_EQ(rv.top, ScreenRect(a).bottom);
    EXPECT_EQ(rv.left, ScreenRect(c).right);
}

// A side hidden with its bars leaves its room to the view, and takes it back when shown.
TEST_F(Docking, AHiddenSideLeavesItsRoomToTheView)
{
    frame.DockControlBar(&c, AFX_IDW_DOCKBAR_RIGHT);
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_PANE_FIRST));
    CControlBar* right = frame.GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
    ASSERT_NE(right, nullptr);
    CRect client;
    frame.GetClientRect(&client);
    // Brought into screen coordinates, so that it can be compared with what ScreenRect returns.
    frame.ClientToScreen(&client);
    frame.RecalcLayout();
    EXPECT_EQ(ScreenRect(view).right, ScreenRect(c).left);
    // This hides the dock bar of the whole side, not the bar on it. The last argument asks for no
    // delay, so the view is already resized when the call returns and no RecalcLayout is needed.
    frame.ShowControlBar(right, FALSE, FALSE);
    EXPECT_EQ(ScreenRect(view).right, client.right);
    frame.ShowControlBar(right, TRUE, FALSE);
    EXPECT_EQ(ScreenRect(view).right, ScreenRect(c).left);
    // Makes sure that the shown side really takes up width; the equality above would also hold for
    // a bar of no width.
    EXPECT_LT(ScreenRect(view).right, client.right);
}

// A hidden bar keeps its last place while the rows shown close over it: a rect over that
// place joins the row now shown there, not the hidden bar's row.
TEST_F(Docking, ARectangleOverAHiddenBarsOldPlaceJoinsTheRowShownThere)
{
    frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP);
    frame.ShowControlBar(&a, FALSE, FALSE);
    // The second bar moves up into the place of the hidden one, so the rectangle taken from it
    // below also covers the first bar's old position.
    frame.RecalcLayout();
    ASSERT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101}, {102}}));
    CRect beside = ScreenRect(b);
    beside.OffsetRect(1, 0);
    frame.DockControlBar(&c, AFX_IDW_DOCKBAR_TOP, &beside);
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101}, {102, 103}}));
}

TEST_F(Docking, TheDockStateListsRowsHiddenBarsAndFloatingFramesAndComesBack)
{
    frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    CRect beside = ScreenRect(a);
    beside.OffsetRect(1, 0);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &beside);
    // Floating with left alignment makes the floating dock bar vertical, which is why m_bHorz is
    // false in the saved record.
    frame.FloatControlBar(&c, CPoint(300, 200), CBRS_ALIGN_LEFT);
    EXPECT_TRUE(c.IsFloating());
    // Hidden but still docked, so the saved row has to carry the bar with a mark instead of
    // leaving it out.
    frame.ShowControlBar(&b, FALSE, FALSE);

    CDockState state;
    frame.GetDockState(state);
    const CControlBarInfo* top = nullptr;
    const CControlBarInfo* floating = nullptr;
    const CControlBarInfo* own = nullptr;
    // Records are found by id, as their order is not part of the test. Only one bar floats, so the
    // id for floating dock bars matches a single record.
    for (const CControlBarInfo* info : state.m_arrBarInfo) {
        if (info->m_nBarID == AFX_IDW_DOCKBAR_TOP)
            top = info;
        if (info->m_nBarID == AFX_IDW_DOCKBAR_FLOAT)
            floating = info;
        if (info->m_nBarID == 103)
            own = info;
    }
    ASSERT_NE(top, nullptr);
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(own, nullptr);
    // Zeros separate the rows: one opens the list, then come the two bars of the only row, and
    // another zero closes it. The hidden bar's id has AFX_DOCKED_HIDDEN_BAR set on top.
    EXPECT_EQ(top->m_arrBarID, (std::vector<DWORD>{0, 101, 102 | AFX_DOCKED_HIDDEN_BAR, 0}));
    EXPECT_TRUE(top->m_bDockBar);
    EXPECT_TRUE(floating->m_bFloating && floating->m_bDockBar);
    EXPECT_FALSE(floating->m_bHorz);
    EXPECT_EQ(floating->m_pointPos, CPoint(300, 200));
    EXPECT_EQ(floating->m_arrBarID, (std::vector<DWORD>{0, 103, 0}));
    EXPECT_TRUE(own->m_bFloating);

    // Everything moved elsewhere, then the state applied: the rows, the hidden bar and the
    // floating frame return; the old floating frame, now empty, is gone.
    frame.DockControlBar(&c, AFX_IDW_DOCKBAR_BOTTOM);
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_BOTTOM);
    // Shown again, so that applying the state has to hide the bar as well as move it.
    frame.ShowControlBar(&b, TRUE, FALSE);
    // The bar has left its floating frame, but the emptied frame is still listed. The count of 1
    // after SetDockState is the restored frame.
    EXPECT_TRUE(frame.GetFloatingFrames().size() == 1u);
    frame.SetDockState(state);
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101, 102}}));
    EXPECT_TRUE(Rows(AFX_IDW_DOCKBAR_BOTTOM).empty());
    EXPECT_FALSE(b.IsVisible());
    ASSERT_EQ(frame.GetFloatingFrames().size(), 1u);
    EXPECT_TRUE(c.IsFloating());
    EXPECT_EQ(ScreenRect(*frame.GetFloatingFrames().front()).TopLeft(), CPoint(300, 200));
}

TEST_F(Docking, AFloatingFrameOfOneBarIsCaptionedWithItsName)
{
    // The bar's own window text is the source of the caption, so it is set before the bar floats.
    c.SetWindowText(L"Tools");
    frame.FloatControlBar(&c, CPoint(300, 200), CBRS_ALIGN_LEFT);
    ASSERT_EQ(frame.GetFloatingFrames().size(), 1u);
    CString caption;
    frame.GetFloatingFrames().front()->GetWindowText(caption);
    EXPECT_EQ(caption, CString(L"Tools"));
}

TEST_F(Docking, ABarDestroyedBeforeItsFrameLeavesItsRow)
{
    auto extra = std::make_unique<SizedBar>();
    ASSERT_TRUE(extra->Create(&frame, 104, 40, 24));
    extra->EnableDocking(CBRS_ALIGN_ANY);
    frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
    frame.DockControlBar(extra.get(), AFX_IDW_DOCKBAR_TOP);
    // Destroys the bar while its frame lives on. The frame has to drop the bar from the row and
    // from its lookup by id, or the RecalcLayout at the end would go through a dangling pointer.
    extra.reset();
    EXPECT_EQ(Rows(AFX_IDW_DOCKBAR_TOP), (std::vector<std::vector<int>>{{101}}));
    EXPECT_EQ(frame.GetControlBar(104), nullptr);
    frame.RecalcLayout();
}

TEST(DialogBar, TakesItsTemplatesSizeInDialogUnitsAndADamagedTemplateGivesAnEmptyBar)
{
    testsupport::ResourceModule module;
    // A plain template 100 x 60 units; an extended one 80 x 40; one cut inside its header.
    DLGTEMPLATE plain{};
    plain.style = WS_CHILD;
    plain.cx = 100;
    plain.cy = 60;
    // The header takes 9 words; the three zero words after it are the empty menu, class and title.
    std::vector<WORD> plainWords(sizeof plain / 2 + 3, 0);
    std::memcpy(plainWords.data(), &plain, sizeof plain);
    // An extended template starts with version 1 and the mark 0xFFFF, then has help id, extended
    // style and style as two words each. After the item count, x and y come the width 80 and
    // height 40.
    std::vector<WORD> extended = {1, 0xFFFF, 0,  0, 0, 0, WORD(WS_CHILD), WORD(WS_CHILD >> 16), 0, 0,
                                  0, 80,     40, 0, 0, 0};
    hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(701), plainWords.data(),
                               plainWords.size() * 2);
    hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(702), extended.data(), extended.size() * 2);
    // 10 bytes end inside the 18-byte header. Id 704 in the cases is not registered at all, and
    // both must give a size of zero.
    hvn::win::RegisterResource(module.Handle(), RT_DIALOG, MAKEINTRESOURCEW(703), plainWords.data(), 10);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. So 100 x 60 units become 150 x 98 pixels, with 97.5 rounded up by MulDiv, and 80 x
    // 40 become 120 x 65.
    hvn::win::SetDialogBaseUnitsForTesting(6, 13);
    CFrameWnd& frame = *new CFrameWnd; // deletes itself with its window
    ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    struct Case {
        UINT id;
        CSize size;
    };
    for (const Case c :
         {Case{701, CSize(MulDiv(100, 6, 4), MulDiv(60, 13, 8))}, Case{702, CSize(MulDiv(80, 6, 4), MulDiv(40, 13, 8))},
          Case{703, CSize(0, 0)}, Case{704, CSize(0, 0)}}) {
        CDialogBar bar;
        // Creation succeeds even for the damaged and the absent template; only the size tells them
        // apart.
        ASSERT_TRUE(bar.Create(&frame, c.id, CBRS_TOP, 0xE900 + c.id)) << c.id;
        EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), c.size) << c.id;
        bar.DestroyWindow();
    }
    hvn::win::SetDialogBaseUnitsForTesting(8, 16);
    frame.DestroyWindow();
}

TEST(LockWindowUpdate, ALockedWindowPaintsOnlyWhenUnlocked)
{
    hvn::win::RecordingWindow::Options o;
    o.style = WS_POPUP | WS_VISIBLE;
    o.rect = RECT{0, 0, 40, 30};
    o.handler = [](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The handler must run BeginPaint and EndPaint to validate the window, or WM_PAINT would
        // keep coming while messages are pumped.
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    };
    hvn::win::RecordingWindow w(o, WM_PAINT), other(o, WM_PAINT);
    hvn::win::PumpMessages();
    // Drops the paints from the windows' first appearance, so the empty list below speaks only of
    // the locked time.
    w.Clear();
    ASSERT_TRUE(LockWindowUpdate(w.Handle()));
    EXPECT_FALSE(LockWindowUpdate(other.Handle())) << "one window at a time";
    InvalidateRect(w.Handle(), nullptr, TRUE);
    hvn::win::PumpMessages();
    // UpdateWindow sends WM_PAINT directly instead of waiting for the queue, so both routes are
    // tried under the lock.
    UpdateWindow(w.Handle());
    EXPECT_TRUE(w.Numbers().empty());
    // Null unlocks; the area invalidated meanwhile is not lost and is painted on the next pump.
    ASSERT_TRUE(LockWindowUpdate(nullptr));
    hvn::win::PumpMessages();
    const std::vector<UINT> heard = w.Numbers();
    EXPECT_NE(std::find(heard.begin(), heard.end(), UINT(WM_PAINT)), heard.end());
    EXPECT_FALSE(LockWindowUpdate(reinterpret_cast<HWND>(0x5)));
}

TEST(StatusBar, StretchingPanesShareTheFreeWidthInOrder)
{
    class Frame : public CFrameWnd {
    public:
        // Keeps the base class from deleting a frame that lives on the stack.
        void PostNcDestroy() override {}
    } frame;
    ASSERT_TRUE(frame.Create(nullptr, L"Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    int borders[3] = {-1, -1, -1};
    ASSERT_TRUE(bar.SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    // The third border value is the space between panes; the first, used below, is the left
    // border.
    const int gap = borders[2];
    const UINT ids[] = {0, 0, 0};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    CRect window;
    bar.GetWindowRect(&window);
    // The widths worked out below rely on this total.
    ASSERT_EQ(window.Width(), 400);
    // Widths that leave 101 free: 400 + gap - 3 * (gap + 6) - (a + b + c) = 101.
    const int fixed = 100, first = 50;
    // Solved for the second pane, so that 101 pixels stay free whatever the gap is. An odd number
    // cannot be halved evenly: the first stretching pane gets 50 and the second 51.
    const int second = 400 + gap - 3 * (gap + 6) - fixed - first - 101;
    bar.SetPaneInfo(0, 0, SBPS_STRETCH, first);
    bar.SetPaneInfo(1, 0, SBPS_STRETCH, second);
    bar.SetPaneInfo(2, 0, SBPS_NOBORDERS, fixed);
    int edges[3] = {};
    ASSERT_EQ(bar.SendMessage(SB_GETPARTS, 3, reinterpret_cast<LPARAM>(edges)), 3);
    // Each right edge is the pane's start plus its set width, 6 more pixels and, for a stretching
    // pane, its share.
    EXPECT_EQ(edges[0], borders[0] + first + 6 + 50);
    EXPECT_EQ(edges[1], edges[0] + gap + second + 6 + 51);
    EXPECT_EQ(edges[2], edges[1] + gap + fixed + 6);
    // With three panes, index 3 is just past the end and throws, while GetItemRect answers a bad
    // index with an empty rectangle.
    EXPECT_THROW(bar.SetPaneInfo(3, 0, 0, 1), CInvalidArgException);
    CRect pane;
    bar.GetItemRect(7, &pane);
    EXPECT_TRUE(pane.IsRectEmpty());
    bar.DestroyWindow();
    frame.DestroyWindow();
}

} // namespace
