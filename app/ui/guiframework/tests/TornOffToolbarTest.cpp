// Tabs dragged on the strip, torn off into bars of their own and returned; the torn-off
// bars docked, floated and closed; names reaching the bars; the tab order written back.
// Input is injected and pumped, as a person's would be.
#include <gtest/gtest.h>

#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/Clock.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/guiframework/tests/TornOffToolbarTest.h"

namespace {

using guiframeworktest::TearOffScene;

class TornOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Injected input state outlasts a single test, so it is cleared before the scene is made
        // and again in TearDown.
        hvn::win::ResetInputState();
        SwitchMode(nullptr, L"");
        ASSERT_TRUE(scene.Make(CRect(0, 0, 800, 600)));
    }
    void TearDown() override { hvn::win::ResetInputState(); }

    // Press on the tab, a move past the drag distance, the moves given, release at the last.
    void DragTab(const std::wstring& name, const std::vector<CPoint>& path)
    {
        // Selected before its centre is taken, because tab widths depend on which tab is current.
        scene.tabbed->SelectTab(name);
        const CPoint from = scene.TabCentre(name);
        hvn::win::InjectMouseButton(VK_LBUTTON, true, from.x, from.y);
        hvn::win::InjectMouseMove(from.x + 8, from.y);
        for (const CPoint& at : path)
            hvn::win::InjectMouseMove(at.x, at.y);
        // The path must not be empty, as the release is made at its last point.
        hvn::win::InjectMouseButton(VK_LBUTTON, false, path.back().x, path.back().y);
        hvn::win::PumpMessages();
    }
    CToolbarExDockContainer* TearOff(const std::wstring& name, CPoint at)
    {
        DragTab(name, {at});
        // Callers check the result for null, as a drag that ends over the strip makes no bar.
        return scene.tabbed->FindSeparatedBar(name);
    }
    // Press on the bar beside its buttons, the moves given; then the ending the test adds.
    void PressOnBar(CToolbarExDockContainer& bar, const std::vector<CPoint>& path)
    {
        const CPoint press = guiframeworktest::GripOf(bar);
        // The clock is moved past the double-click time, otherwise this press could pair with an
        // earlier one and count as a double click.
        hvn::win::AdvanceVirtualClock(GetDoubleClickTime() + 1);
        // Nothing is pumped here; ReleaseAt does that, so a test can put a cancelling key or
        // button in between.
        hvn::win::InjectMouseButton(VK_LBUTTON, true, press.x, press.y);
        for (const CPoint& at : path)
            hvn::win::InjectMouseMove(at.x, at.y);
    }
    void ReleaseAt(CPoint at)
    {
        hvn::win::InjectMouseButton(VK_LBUTTON, false, at.x, at.y);
        hvn::win::PumpMessages();
    }

    TearOffScene scene;
};

} // namespace

TEST_F(TornOff, ADragReleasedOverTheStripReordersTheTabsWithoutABar)
{
    // Over the right half of "Three": the dragged tab goes to the last place.
    DragTab(L"One", {scene.TabCentre(L"Three", 10)});
    EXPECT_EQ(scene.TabOrder(), L"Two Three One");
    EXPECT_EQ(scene.Current(), L"One");
    EXPECT_TRUE(scene.tabbed->GetSeparatedBars().empty());
    EXPECT_FALSE(scene.tabbed->IsDraggingTab());
    EXPECT_EQ(GetCapture(), nullptr);

    // The order and the current tab reach the mode's records, tabs first.
    scene.Mode()->GetOrCreateToolbar(L"T.Extra", L"Extra");
    // Moves the last record, the new Extra, to the front, so that saving has to put it behind the
    // tabs again.
    std::rotate(scene.Mode()->m_toolbars.begin(), scene.Mode()->m_toolbars.end() - 1, scene.Mode()->m_toolbars.end());
    scene.frame.SaveModeState();
    std::wstring records;
    for (const auto& record : scene.Mode()->m_toolbars)
        records += record->GetCaption() + L" ";
    EXPECT_EQ(records, L"Two Three One Extra ");
    EXPECT_EQ(scene.Mode()->m_activeTabbedToolbar, L"One");
}

TEST_F(TornOff, TornOffBarsTakeTheLowestFreeIdFrom10000)
{
    const CPoint out = scene.InClient(300, 400);
    CToolbarExDockContainer* one = TearOff(L"One", out);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->IsFloating());
    EXPECT_TRUE(one->IsVisible());
    EXPECT_FALSE(scene.tabbed->HasTab(L"One"));
    // A record with 0 says that the toolbar is in the strip; a number from 10000 is the id of its
    // torn-off bar.
    EXPECT_EQ(scene.Record(L"One")->m_separatedBar, 10000u);
    ASSERT_NE(one->GetTabbedToolbar()->GetFixedBar(), nullptr);
    EXPECT_EQ(one->GetTabbedToolbar()->GetFixedBar()->GetItems().size(), 1u) << "the tab's button moved along";
    CRect floating;
    one->GetDockingFrame()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), CPoint(out.x - 10, out.y - 10));

    ASSERT_NE(TearOff(L"Two", out), nullptr);
    EXPECT_EQ(scene.BarIds(), (std::vector<UINT>{10000, 10001}));

    // Returning One rebuilds the bars, so the pointers taken before are not used past this point;
    // Two's new bar is checked by its id.
    scene.tabbed->ReturnToStrip(scene.tabbed->FindSeparatedBar(L"One"));
    EXPECT_TRUE(scene.tabbed->HasTab(L"One"));
    EXPECT_EQ(scene.Current(), L"One");
    EXPECT_EQ(scene.Record(L"One")->m_separatedBar, 0u);
    EXPECT_EQ(scene.BarIds(), (std::vector<UINT>{10001})) << "the rebuild made Two's bar again from its record";
    ASSERT_NE(TearOff(L"Three", out), nullptr);
    // 10000 is free again and is taken before 10002. The list runs in the order the bars were
    // made, so it comes second.
    EXPECT_EQ(scene.BarIds(), (std::vector<UINT>{10001, 10000}));
}

TEST_F(TornOff, TheDragFrameIsDrawnInvertedOutsideTheStripAndErasedAtTheEnd)
{
    const CPoint from = scene.TabCentre(L"One"), out = scene.InClient(300, 400);
    // The frame's corner is 10 left of and 10 above the pointer, so 20 below the pointer is 30
    // down that edge, clear of the corner.
    CPoint edge(out.x - 10, out.y + 20); // on the frame's left edge
    scene.frame.ScreenToClient(&edge);
    const HDC dc = GetDC(scene.frame.m_hWnd);
    const COLORREF before = GetPixel(dc, edge.x, edge.y);
    hvn::win::InjectMouseButton(VK_LBUTTON, true, from.x, from.y);
    hvn::win::InjectMouseMove(from.x + 8, from.y);
    hvn::win::InjectMouseMove(out.x, out.y);
    // The button is still down, so the drag and its frame can be examined while they last.
    hvn::win::PumpMessages();
    EXPECT_TRUE(scene.tabbed->IsDraggingTab());
    EXPECT_EQ(GetCapture(), scene.tabbed->m_hWnd);
    // Halftone: of two neighbours on the frame one is inverted, the other kept.
    const COLORREF a = GetPixel(dc, edge.x, edge.y), b = GetPixel(dc, edge.x, edge.y + 1);
    // Inverting flips all 24 colour bits, so over an even background the XOR of the inverted and
    // the kept pixel is 0x00FFFFFF.
    EXPECT_EQ(a ^ b, 0x00FFFFFFu);
    EXPECT_TRUE(a == before || b == before);
    EXPECT_EQ(GetPixel(dc, edge.x + 20, edge.y), before) << "inside the frame nothing changes";
    ReleaseDC(scene.frame.m_hWnd, dc);
    ReleaseAt(out);
    EXPECT_NE(scene.tabbed->FindSeparatedBar(L"One"), nullptr);
    EXPECT_TRUE(scene.tabbed->GetDragFrame().Last().IsRectEmpty());
    const HDC again = GetDC(scene.frame.m_hWnd);
    // Both pixels are compared, since only one of the pair was inverted and the other would match
    // even without an erase.
    EXPECT_EQ(GetPixel(again, edge.x, edge.y), before) << "erased";
    EXPECT_EQ(GetPixel(again, edge.x, edge.y + 1), before);
    ReleaseDC(scene.frame.m_hWnd, again);
}

TEST_F(TornOff, DockingLeftTurnsTheBarVerticalAndFloatingTurnsItBack)
{
    CToolbarExDockContainer* bar = TearOff(L"One", scene.InClient(300, 400));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsVertical());
    // The last point is 1 pixel from the frame's left edge, which is what docks the bar there.
    PressOnBar(*bar, {scene.InClient(200, 300), scene.InClient(1, 300)});
    ReleaseAt(scene.InClient(1, 300));
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->m_pDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ(static_cast<CDockContextEx*>(bar->m_pDockContext)->m_uMRUDockID, UINT(AFX_IDW_DOCKBAR_LEFT));

    PressOnBar(*bar, {scene.InClient(300, 300), scene.InClient(400, 350)});
    ReleaseAt(scene.InClient(400, 350));
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_FALSE(bar->IsVertical());
}

TEST_F(TornOff, EscapeOrTheRightButtonCancelsTheBarsDrag)
{
    CToolbarExDockContainer* bar = TearOff(L"One", scene.InClient(300, 400));
    ASSERT_NE(bar, nullptr);
    CRect was;
    bar->GetWindowRect(&was);
    // Way 0 cancels with Escape and way 1 with the right button. The bar floats where it was after
    // each, so the second pass starts like the first.
    for (int way = 0; way < 2; ++way) {
        PressOnBar(*bar, {scene.InClient(200, 300), scene.InClient(1, 300)});
        if (way == 0)
            hvn::win::InjectKeyPress(VK_ESCAPE);
        else
            hvn::win::InjectMouseButton(VK_RBUTTON, true, scene.InClient(1, 300).x, scene.InClient(1, 300).y);
        // The left button is still down after the cancel; its release at the docking edge must no
        // longer dock the bar.
        ReleaseAt(scene.InClient(1, 300));
        CRect now;
        bar->GetWindowRect(&now);
        EXPECT_TRUE(bar->IsFloating()) << way;
        EXPECT_EQ(now, was) << way;
        EXPECT_NE(GetCapture(), bar->m_hWnd) << way;
        // Lifts the right button that way 1 pressed, so that it is not held into later input.
        hvn::win::InjectMouseButton(VK_RBUTTON, false, 0, 0);
        hvn::win::PumpMessages();
    }
}

TEST_F(TornOff, ABarDroppedOnTheStripGoesBackIntoIt)
{
    CToolbarExDockContainer* bar = TearOff(L"Two", scene.InClient(300, 400));
    ASSERT_NE(bar, nullptr);
    const CPoint strip = scene.TabCentre(L"One", 30);
    PressOnBar(*bar, {scene.InClient(300, 200), strip});
    // The pointer is not used after the drop: the strip has taken the tab back and holds no
    // separate bars.
    ReleaseAt(strip);
    EXPECT_TRUE(scene.tabbed->GetSeparatedBars().empty());
    EXPECT_TRUE(scene.tabbed->HasTab(L"Two"));
    EXPECT_EQ(scene.Current(), L"Two");
    EXPECT_EQ(scene.Record(L"Two")->m_separatedBar, 0u);
}

TEST_F(TornOff, NamesReachTheBarsIgnoringCaseAndClosingClearsTheVisibleFlag)
{
    CToolbarExDockContainer* bar = TearOff(L"One", scene.InClient(300, 400));
    ASSERT_NE(bar, nullptr);
    scene.tabbed->ShowTab(L"one", false);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(scene.tabbed->IsTabVisible(L"ONE"));
    EXPECT_FALSE(scene.Record(L"One")->m_visible);
    EXPECT_EQ(scene.TabOrder(), L"Two Three") << "the tabs stay as they are";
    scene.tabbed->ShowTab(L"One", true);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(scene.Record(L"One")->m_visible);

    // Closing hides the bar and does not destroy it, so the pointer can still be asked.
    bar->SendMessage(WM_CLOSE);
    EXPECT_FALSE(scene.Record(L"One")->m_visible);
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(TornOff, KeepingItsOwnLayoutStoresTheIdsAndDropsBarsWithoutARecord)
{
    ASSERT_NE(TearOff(L"One", scene.InClient(300, 400)), nullptr);
    ASSERT_NE(TearOff(L"Two", scene.InClient(300, 400)), nullptr);
    auto& list = scene.Mode()->m_toolbars;
    // Two's record is dropped while its bar exists, so the rebuild has nothing to make that bar
    // from.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return r->GetCaption() == L"Two"; }),
               list.end());
    // Zeroed here so that the 10000 below can only come from KeepsOwnLayout writing the bar's id
    // back.
    scene.Record(L"One")->m_separatedBar = 0;
    EXPECT_TRUE(scene.tabbed->KeepsOwnLayout());
    EXPECT_EQ(scene.Record(L"One")->m_separatedBar, 10000u);
    EXPECT_TRUE(scene.tabbed->GetSeparatedBars().empty()) << "everything goes before the rebuild";
    scene.frame.Rebuild();
    EXPECT_EQ(scene.BarIds(), (std::vector<UINT>{10000}));
    // Looked up again, because the rebuild made a new bar and the one torn off above is gone.
    EXPECT_TRUE(scene.tabbed->FindSeparatedBar(L"One")->IsVisible());
}

TEST(TornOffStrip, TearingTheLastTabOffHidesTheStripsBarWhenTheFixedBarIsHidden)
{
    hvn::win::ResetInputState();
    TearOffScene scene;
    ASSERT_TRUE(scene.Make(CRect(0, 0, 800, 600), {L"Only"}));
    CControlBar* own = scene.tabbed->GetOwnBar();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->m_pDockBar->GetDlgCtrlID(), AFX_IDW_DOCKBAR_TOP);
    scene.tabbed->ShowTab(L"", false);
    EXPECT_TRUE(own->IsVisible()) << "a tab still shows";
    ASSERT_NE(scene.tabbed->SeparateTab(L"Only", scene.tabbed->NextSeparatedId()), nullptr);
    // With the fixed bar hidden and no tab left the strip has nothing to show, so its bar is
    // hidden too.
    EXPECT_FALSE(own->IsVisible());
    EXPECT_FALSE(scene.tabbed->IsTabVisible(L""));
}
