// The column tree: tab-separated texts drawn in their columns (read back from the
// window's picture), the header's widths, sideways scrolling, fitting a column, double
// clicks beside the label and the tree's notifications passed on as the window's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "ui/controlkit/trees/ColumnTree.h"

namespace {

// Parent window that records each WM_NOTIFY in order of arrival and then passes it to the base
// class. The recorded sender handle lets a test tell whether a notification came as the column
// window's own or straight from the inner tree.
class Host : public CWnd {
public:
    std::vector<std::pair<HWND, int>> heard; // sender and code of each notification

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // NMHDR holds the code unsigned, while the NM_ constants are negative. The cast to int
            // makes stored codes compare equal to values such as int(NM_DBLCLK).
            heard.emplace_back(header->hwndFrom, static_cast<int>(header->code));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ColumnTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(wnd.Create(WS_VISIBLE, CRect(0, 0, 400, 300), &host, 44));
        // With widths 120, 80 and 80 the columns cover x 0–120, 120–200 and 200–280 of a window
        // 400 wide. The pixel and click positions in the tests rely on these numbers.
        wnd.InsertColumn(0, L"Name", 120);
        wnd.InsertColumn(1, L"Triangles", 80);
        wnd.InsertColumn(2, L"Volume", 80);
    }
    void TearDown() override { host.DestroyWindow(); }
    CColumnTreeCtrl& Tree() { return wnd.GetTreeCtrl(); }
    // The tree's rectangle of item in the host's client coordinates.
    CRect InHost(HTREEITEM item)
    {
        CRect r;
        // FALSE asks for the whole row instead of just the label's text. The mapping below then
        // treats the rectangle as two points, so both corners are converted.
        Tree().GetItemRect(item, &r, FALSE);
        ::MapWindowPoints(Tree().m_hWnd, host.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    Host host;
    CColumnTreeWnd wnd;
};

// Any pixel other than the window colour inside the rectangle.
bool Inked(HDC dc, const CRect& r)
{
    // The right and bottom edges are excluded, and an empty rectangle counts as not inked.
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (::GetPixel(dc, x, y) != window)
                return true;
    return false;
}

TEST_F(ColumnTree, TabSeparatedPartsShowInTheirColumns)
{
    struct Case {
        const wchar_t* text;
        bool second, third;
    };
    // The middle case has two tabs in a row: its empty second part must leave the second column
    // blank while "3.5" still lands in the third.
    const Case cases[] = {{L"Part\t12\t3.5", true, true}, {L"Part\t\t3.5", false, true}, {L"Part", false, false}};
    std::vector<HTREEITEM> items;
    for (const Case& c : cases)
        items.push_back(Tree().InsertItem(c.text));
    // Everything is painted before the picture is taken, because the checks below read pixels and
    // would otherwise see areas not drawn yet.
    host.UpdateWindow();
    wnd.UpdateWindow();
    wnd.GetHeaderCtrl().UpdateWindow();
    Tree().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HBITMAP picture = hvn::win::CaptureWindowPicture(host.m_hWnd);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, picture);
    // The item without tabs serves as the reference row for the first column; compared with itself
    // it matches trivially.
    const CRect plain = InHost(items[2]);
    for (size_t i = 0; i < items.size(); ++i) {
        const CRect row = InHost(items[i]);
        const int top = row.top + 1, bottom = row.bottom - 3; // inside the row's lines
        // The sampled strips stay inside their columns: 125–197 lies within 120–200 and 205–277
        // within 200–280, so lines at the column edges are not taken for text.
        EXPECT_EQ(Inked(dc, CRect(125, top, 197, bottom)), cases[i].second) << i;
        EXPECT_EQ(Inked(dc, CRect(205, top, 277, bottom)), cases[i].third) << i;
        EXPECT_FALSE(Inked(dc, CRect(285, top, 400, bottom))) << i << ": nothing right of the columns";
        // The first column shows only the first part: the same pixels as the plain "Part".
        bool same = true;
        // Only x 0–114 is compared, short of the column's edge at 120, and the last three pixel
        // rows are left out as in the checks above.
        for (int y = 0; y < row.Height() - 3; ++y)
            for (int x = 0; x < 115; ++x)
                same = same && ::GetPixel(dc, x, row.top + y) == ::GetPixel(dc, x, plain.top + y);
        EXPECT_TRUE(same) << i;
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(picture);
}

TEST_F(ColumnTree, TheHeaderSetsTheWidthsAndBothScrollSideways)
{
    EXPECT_EQ(Tree().GetFirstColumnWidth(), 120);
    EXPECT_EQ(Tree().GetTotalWidth(), 280);
    HDITEMW widen{};
    widen.mask = HDI_WIDTH;
    // The third column grows from 80 to 320, so the total goes from 280 to 120 + 80 + 320 = 520.
    widen.cxy = 320;
    wnd.GetHeaderCtrl().SetItem(2, &widen);
    // The test sends the change notification to the window itself, so the new total does not
    // depend on what the header announces on its own.
    NMHEADERW changed{};
    changed.hdr = {wnd.GetHeaderCtrl().m_hWnd, CColumnTreeWnd::kHeaderId, UINT(HDN_ITEMCHANGEDW)};
    wnd.SendMessage(WM_NOTIFY, CColumnTreeWnd::kHeaderId, reinterpret_cast<LPARAM>(&changed));
    EXPECT_EQ(Tree().GetTotalWidth(), 520);

    CRect client;
    wnd.GetClientRect(&client);
    // The furthest offset is the part of the columns that does not fit: with a client width of 400
    // it would be 520 - 400 = 120.
    const int limit = 520 - client.Width();
    struct Case {
        UINT code;
        int position;
    };
    // The cases share one window, so each starts where the previous one ended: 0, 15, 30, then
    // back to 15. A page step at either end must not move past it, and the last page step covers
    // the whole way from 0 to the limit.
    for (const Case& c : {Case{SB_LINERIGHT, 15}, Case{SB_LINERIGHT, 30}, Case{SB_LINELEFT, 15}, Case{SB_RIGHT, limit},
                          Case{SB_PAGERIGHT, limit}, Case{SB_LEFT, 0}, Case{SB_PAGELEFT, 0}, Case{SB_PAGERIGHT, limit}}) {
        wnd.SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, 0), 0);
        EXPECT_EQ(wnd.GetScrollOffset(), c.position) << c.code;
        CRect tree, header;
        Tree().GetWindowRect(&tree);
        wnd.GetHeaderCtrl().GetWindowRect(&header);
        wnd.ScreenToClient(&tree);
        wnd.ScreenToClient(&header);
        EXPECT_EQ(tree.left, -c.position);
        EXPECT_EQ(header.left, -c.position);
        // The tree widens by as much as it shifts left, so its right edge stays at the client's
        // right edge: at offset 30 it starts at -30 and is 30 wider than the client.
        EXPECT_EQ(tree.Width(), client.Width() + c.position);
        EXPECT_EQ(tree.top, wnd.GetHeaderHeight());
    }
}

TEST_F(ColumnTree, ADividerDoubleClickFitsTheFirstItemsShownSubtree)
{
    const HTREEITEM top = Tree().InsertItem(L"Assembly\t1");
    const HTREEITEM child = Tree().InsertItem(L"Bracket\t123456", top);
    const HTREEITEM hidden = Tree().InsertItem(L"Nut", child);
    Tree().InsertItem(L"Hidden grandchild\t99999999999999999", hidden);
    Tree().InsertItem(L"Second top-level item with a long name\t88888888888888888888");
    // Only the first item is opened. "Nut" and the grandchild stay out of sight, and the long
    // second top-level item is shown but lies outside the first item's subtree, so none of their
    // texts may widen a column.
    Tree().Expand(top, TVE_EXPAND);

    HDC dc = ::GetDC(Tree().m_hWnd);
    ::SelectObject(dc, Tree().GetDrawingFont());
    // Measures with the tree's own font, selected above; with another font the expected widths
    // would not match the fitted ones.
    auto width = [&](const wchar_t* text) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        return static_cast<int>(size.cx);
    };
    const int indent = static_cast<int>(Tree().GetIndent());
    // "Bracket" sits one level deeper, so its text needs one indent more than "Assembly"; the
    // wider of the two decides.
    const int name = std::max(width(L"Assembly"), width(L"Bracket") + indent);
    const int count = width(L"123456");
    ::ReleaseDC(Tree().m_hWnd, dc);

    NMHEADERW fit{};
    fit.hdr = {wnd.GetHeaderCtrl().m_hWnd, CColumnTreeWnd::kHeaderId, UINT(HDN_DIVIDERDBLCLICKW)};
    // iItem names the column whose divider was double-clicked, here the second, whose widest shown
    // text is "123456".
    fit.iItem = 1;
    wnd.SendMessage(WM_NOTIFY, CColumnTreeWnd::kHeaderId, reinterpret_cast<LPARAM>(&fit));
    EXPECT_EQ(wnd.GetColumnWidth(1), count + CColumnTreeWnd::kFitMargin);
    EXPECT_EQ(wnd.AutoSizeColumn(0), name + CColumnTreeWnd::kFitMargin) << "one indent per level";
    // No shown item has a third part, so the text width is 0 and only the margin is left.
    EXPECT_EQ(wnd.AutoSizeColumn(2), CColumnTreeWnd::kFitMargin) << "an empty column";
    // Fitting the first column through the window must also reach the tree, which keeps its own
    // idea of that width.
    EXPECT_EQ(Tree().GetFirstColumnWidth(), wnd.GetColumnWidth(0));
}

TEST_F(ColumnTree, DoubleClicksInTheColumnsToggleAndTheTreeSpeaksAsTheWindow)
{
    const HTREEITEM top = Tree().InsertItem(L"Assembly\t1\t2");
    Tree().InsertItem(L"Bracket", top);
    CRect row;
    Tree().GetItemRect(top, &row, FALSE);
    const int y = row.CenterPoint().y;
    host.heard.clear();
    // x 240 lies in the third column (200–280), far from the label; the clicks below use 150 for
    // the second column and 380 for the space beyond 280.
    Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(240, y));
    EXPECT_TRUE(Tree().GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED) << "in the third column";
    // The whole list is searched because expanding may add notifications after the double click.
    // The sender must be the column window, not the tree.
    EXPECT_NE(std::find(host.heard.begin(), host.heard.end(), std::make_pair(wnd.m_hWnd, int(NM_DBLCLK))),
              host.heard.end());
    Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, y));
    EXPECT_FALSE(Tree().GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED) << "in the second";
    Tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(380, y));
    // The item is already collapsed here, so a click that wrongly toggled it would show up as
    // expanded.
    EXPECT_FALSE(Tree().GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED) << "right of all columns";

    host.heard.clear();
    Tree().SelectOnly(top);
    // This has to be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(host.heard.empty());
    EXPECT_EQ(host.heard.back(), std::make_pair(wnd.m_hWnd, CTreeCtrlEx::kSelectionChanged));
}

TEST_F(ColumnTree, TheHeaderHeightFollowsTheCommonControlsVersion)
{
    // The header height is the text height plus 4 plus extra: with text 13 high that gives 17 for
    // version 5.82 and 20 for 6.0.
    struct Case {
        DWORD major, minor;
        int extra, expander;
    };
    for (const Case& c : {Case{5, 82, 0, 6}, Case{6, 0, 3, 9}}) {
        hvn::win::SetCommonControlsVersionForTesting(c.major, c.minor);
        // A new window is created in each pass after the version is set; the fixture's own window
        // already exists by then.
        CColumnTreeWnd other;
        ASSERT_TRUE(other.Create(WS_VISIBLE, CRect(0, 0, 200, 100), &host, 45));
        HDC dc = ::GetDC(other.m_hWnd);
        ::SelectObject(dc, other.GetTreeCtrl().GetDrawingFont());
        SIZE size{};
        ::GetTextExtentPoint32W(dc, L"A", 1, &size);
        ::ReleaseDC(other.m_hWnd, dc);
        EXPECT_EQ(other.GetHeaderHeight(), size.cy + 4 + c.extra) << c.major;
        EXPECT_EQ(other.GetExpanderWidth(), c.expander) << c.major;
        other.DestroyWindow();
    }
    // The version outlives the windows made here, so it is left at 6.0 for whatever runs next.
    hvn::win::SetCommonControlsVersionForTesting(6, 0);
}

} // namespace
