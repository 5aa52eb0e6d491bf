// The gradient tab control: tabs and page frame painted over the parent, the strip behind
// the tab row invalidated in the parent on every change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GuiTestSupport.h"
#include "guicontrols/skin/CGradientTabCtrl.h"
#include "guicontrols/skin/GuiDrawLayer.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"

namespace {

// A colour unlike the greys and whites around it, so that a matching pixel can only be the
// outline.
constexpr COLORREF kOutline = RGB(200, 30, 140);

class GradientTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.Make());
        ASSERT_TRUE(m_tabs.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 320, 220), &m_parent, 501));
        // The colours are static and shared by all gradient tab controls. Index 4, the outline, is
        // saved here and put back in TearDown.
        m_saved = CGradientTabCtrl::GetColor(4);
    }
    void TearDown() override
    {
        CGradientTabCtrl::SetColor(4, m_saved);
        m_tabs.DestroyWindow();
        m_parent.DestroyWindow();
        guitest::PumpMessages();
    }
    // The parent's area that waits to be painted, in its client coordinates.
    CRect ParentUpdate()
    {
        CRect r;
        // FALSE asks for the area without erasing anything. If nothing waits to be painted, the
        // rectangle comes back empty.
        GetUpdateRect(m_parent.m_hWnd, &r, FALSE);
        return r;
    }
    // The strip is as wide as the control and as high as its first tab, grown by 5 on each side.
    // With the control at (20, 20) it runs from (15, 15) to (325, 25 + tab height). It needs item
    // 0 to exist.
    CRect ExpectedStrip()
    {
        CRect first;
        m_tabs.GetItemRect(0, &first);
        CRect strip(20, 20, 320, 20 + first.Height());
        strip.InflateRect(5, 5);
        return strip;
    }

    guitest::CommandParent m_parent;
    CGradientTabCtrl m_tabs;
    COLORREF m_saved = 0;
};

} // namespace

TEST_F(GradientTabTest, SelectedTabOnTopFlatAndThePageFrameOpensBelowIt)
{
    CGradientTabCtrl::SetColor(4, kOutline); // before or after creation, every control takes it
    EXPECT_EQ(CGradientTabCtrl::GetColor(4), kOutline);
    CGradientTabCtrl::SetColor(5, RGB(1, 1, 1));
    EXPECT_EQ(CGradientTabCtrl::GetColor(5), CLR_INVALID) << "past the list: ignored";
    m_tabs.InsertItem(0, L"One");
    m_tabs.InsertItem(1, L"Two");
    m_tabs.InsertItem(2, L"Three");
    // The middle tab is selected so that it has a neighbour on either side.
    m_tabs.SetCurSel(1);
    m_tabs.Invalidate(FALSE);
    // Painting happens at once, before any pixel is read.
    m_tabs.UpdateWindow();
    CRect first, second;
    m_tabs.GetItemRect(0, &first);
    m_tabs.GetItemRect(1, &second);
    const HDC dc = GetDC(m_tabs.m_hWnd);
    const int mid = (second.top + second.bottom) / 2;
    EXPECT_EQ(GetPixel(dc, second.left, mid), GetSysColor(COLOR_BTNHIGHLIGHT))
        << "the selected tab, enlarged by 2, covers its neighbour's edge";
    EXPECT_EQ(GetPixel(dc, second.left - 2, mid), kOutline) << "its outline, two pixels out";
    // Only green is compared, with a tolerance of 8, because one row below the top the gradient
    // has already moved a little. Near the bottom it must be more than 20 darker.
    const COLORREF xp = GuiDrawLayer::GetRGBColorXP(), top = GetPixel(dc, first.left + 4, first.top + 1);
    EXPECT_LE(std::abs(int(GetGValue(top)) - int(GetGValue(xp))), 8) << "an unselected tab starts near the XP face";
    EXPECT_LT(GetGValue(GetPixel(dc, first.left + 4, first.bottom - 2)), GetGValue(top) - 20)
        << "and darkens downward";
    // The tab row starts at 0 in the control, so its height is also where the page frame begins.
    // The next three checks walk along that edge: closed, open, closed.
    const int pageTop = first.Height();
    EXPECT_EQ(GetPixel(dc, 2, pageTop), kOutline) << "the page frame's top edge";
    EXPECT_NE(GetPixel(dc, second.left + 3, pageTop), kOutline) << "open under the selected tab";
    EXPECT_EQ(GetPixel(dc, second.right + 3, pageTop), kOutline) << "closed again past it";
    EXPECT_EQ(GetPixel(dc, 0, pageTop + 20), kOutline) << "the left edge";
    CRect third;
    m_tabs.GetItemRect(2, &third);
    EXPECT_EQ(GetPixel(dc, third.right + 20, mid), GetSysColor(COLOR_BTNFACE))
        << "the strip past the last tab shows the parent's background";
    ReleaseDC(m_tabs.m_hWnd, dc);
}

TEST_F(GradientTabTest, RowChangesInvalidateTheParentStripScrollEndDoesNot)
{
    m_tabs.InsertItem(0, L"One");
    m_tabs.InsertItem(1, L"Two");
    struct Case {
        const char* what;
        std::function<void(CGradientTabCtrl&)> change;
        bool invalidates;
    };
    // The cases build on each other and must keep their order: "delete" removes the item that
    // "insert" added.
    const Case cases[] = {
        {"insert", [](CGradientTabCtrl& t) { t.InsertItem(2, L"Three"); }, true},
        {"select", [](CGradientTabCtrl& t) { t.SetCurSel(1); }, true},
        {"click", [](CGradientTabCtrl& t) { t.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }, true},
        {"scroll", [](CGradientTabCtrl& t) { t.SendMessage(WM_HSCROLL, SB_LINERIGHT); }, true},
        {"scroll end", [](CGradientTabCtrl& t) { t.SendMessage(WM_HSCROLL, SB_ENDSCROLL); }, false},
        {"delete", [](CGradientTabCtrl& t) { t.DeleteItem(2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The strip is measured before the change, while the row is as the control last had it.
        const CRect strip = ExpectedStrip();
        // What is still waiting is cleared first, so the area found afterwards comes from this
        // change alone.
        ValidateRect(m_parent.m_hWnd, nullptr);
        c.change(m_tabs);
        if (c.invalidates)
            EXPECT_EQ(ParentUpdate(), strip);
        else
            EXPECT_TRUE(ParentUpdate().IsRectEmpty());
    }
    ValidateRect(m_parent.m_hWnd, nullptr);
    // This must be taken before the items go, because the height comes from item 0. Only the
    // bottom is corrected afterwards, giving (15, 15) to (325, 25).
    CRect strip = ExpectedStrip();
    m_tabs.DeleteAllItems();
    strip.bottom = strip.top + 10; // no item 0 any more: a strip of no height, grown by 5
    EXPECT_EQ(ParentUpdate(), strip);
}

TEST_F(GradientTabTest, WithoutGradientItErasesAsAPlainTabControl)
{
    CTabCtrl plain;
    // It stands 10 pixels below the gradient control, so the two do not overlap.
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(20, 230, 320, 280), &m_parent, 502));
    m_tabs.InsertItem(0, L"One");
    const HDC dc = GetDC(m_tabs.m_hWnd);
    // The pixel is a marker: an erase that filled the background would paint over it.
    SetPixel(dc, 150, 150, RGB(1, 2, 3));
    EXPECT_TRUE(m_tabs.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)));
    EXPECT_EQ(GetPixel(dc, 150, 150), RGB(1, 2, 3)) << "left to the painting";
    m_tabs.SetUseGradient(false);
    const HDC plainDc = GetDC(plain.m_hWnd);
    // The result is compared with that of a real plain control and not with a fixed number, so the
    // test holds whatever the plain control answers.
    EXPECT_EQ(m_tabs.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)),
              plain.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(plainDc)));
    ReleaseDC(plain.m_hWnd, plainDc);
    ReleaseDC(m_tabs.m_hWnd, dc);
    plain.DestroyWindow();
}
