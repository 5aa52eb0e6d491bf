// The cell grid: the table's extents, collapsing rows, placement in cells and scrolling by
// bar, wheel and drag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dyndialog/layout/CWndGrid.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "platform/win/window/Window.h"

namespace {

// Hosts a real grid in a popup window. Columns are 100 wide and rows 20 high by default, and the
// table starts 5 pixels inside the client area, so cell (column, row) begins at (5 + 100 * column,
// 5 + 20 * row).
class CellGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, L"Message", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        // A client area of 300 x 110 inside the static edge: a content area 100 high.
        ASSERT_TRUE(m_grid.Create(&m_host, CRect(0, 0, 302, 112)));
    }
    // The cell windows are children of the grid and would be destroyed along with it, leaving dead
    // handles in m_windows. They therefore go first, then the grid, then its host.
    void TearDown() override
    {
        for (HWND w : m_windows)
            DestroyWindow(w);
        m_grid.DestroyWindow();
        m_host.DestroyWindow();
    }
    // A window filling the cell of (column, row) of the grid.
    HWND Cell(long column, long row, EGridPosition flags = GP_HFILL | GP_VFILL, CRect margins = CRect())
    {
        // The size of 10 by 8 matters: windows that are aligned or centred instead of filling
        // their cell keep it.
        HWND w = CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 8, m_grid.GetSafeHwnd(),
                                 nullptr, nullptr, nullptr);
        m_windows.push_back(w);
        // This only records the cell. The window moves when _UpdatePositionControls runs, so tests
        // call that before reading a rectangle.
        CGridCell& cell = m_grid._GetGrid().SetCell(w);
        cell.m_column = column;
        cell.m_row = row;
        cell.m_position = flags;
        cell.m_margins = margins;
        return w;
    }
    // The window's rectangle in the grid's client coordinates.
    CRect In(HWND w)
    {
        CRect r;
        GetWindowRect(w, &r);
        m_grid.ScreenToClient(&r);
        return r;
    }
    // Adds to the rows already there: Rows(5) followed by Rows(3) makes eight.
    void Rows(int count)
    {
        for (int i = 0; i < count; ++i)
            m_grid._GetGrid().AddRow();
    }
    int Position() { return GetScrollPos(m_grid.GetSafeHwnd(), SB_VERT); }
    // The style bit tells whether the bar is there; the scroll position can be 0 in both cases.
    bool BarShown() { return (GetWindowLongPtrW(m_grid.GetSafeHwnd(), GWL_STYLE) & WS_VSCROLL) != 0; }

    CWnd m_host;
    CWndGrid m_grid;
    std::vector<HWND> m_windows;
};

} // namespace

// Works on the table alone, without any window. Extents are running sums of the visible lines,
// while SumColumnWidths also counts the hidden ones.
TEST(GridCtrl, ExtentsSkipHiddenLinesAndSpansReadZeroOutsideTheTable)
{
    CGridCtrl grid;
    grid.Init(3, 20);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid.AddRow(), i);
    grid.m_columns[1].m_size = 50;
    grid.m_rows[1].m_visible = false;
    long a = -1, b = -1;
    // The hidden row 1 still has an extent, but an empty one: it starts and ends at 20, and row 2
    // follows from 20 to 40.
    ASSERT_TRUE(grid.GetRowExtent(1, a, b));
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 20);
    ASSERT_TRUE(grid.GetRowExtent(2, a, b));
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 40);
    EXPECT_FALSE(grid.GetRowExtent(3, a, b));
    // Columns 0 and 1 take 100 and 50, so column 2 runs from 150 to 250.
    ASSERT_TRUE(grid.GetColumnExtent(2, a, b));
    EXPECT_EQ(a, 150);
    EXPECT_EQ(b, 250);
    // The last column and row are included: columns 1 to 2 give 100 to 250, and rows 0 to 2 give 0
    // to 40 because row 1 is hidden.
    EXPECT_EQ(grid.GetCellRect(1, 0, 2, 2), CRect(100, 0, 250, 40));
    // A span that leaves the table gives an empty rectangle instead of being cut to the table.
    EXPECT_EQ(grid.GetCellRect(0, 0, 5, 9), CRect(0, 0, 0, 0));
    grid.m_columns[2].m_visible = false;
    EXPECT_EQ(grid.SumColumnWidths(0, 2), 250); // hidden columns count
    // Here an end past the last column is cut: 50 + 100 = 150.
    EXPECT_EQ(grid.SumColumnWidths(1, 99), 150);
    grid.Init(2, 30); // starts over without rows
    EXPECT_TRUE(grid.m_rows.empty());
    EXPECT_EQ(grid.m_columns.size(), 2u);
    grid.AddRow();
    EXPECT_EQ(grid.m_rows[0].m_size, 30);
}

// The window in cell (1, 2) starts at the top 5 + 40 = 45. With row 1 hidden only one row lies
// above it, so it moves to 25.
TEST_F(CellGrid, AHiddenRowCollapsesAndTheRowsBelowMoveUp)
{
    Rows(3);
    Cell(0, 0);
    HWND middle = Cell(0, 1);
    HWND last = Cell(1, 2);
    m_grid._UpdatePositionControls();
    EXPECT_EQ(In(last), CRect(105, 45, 205, 65));
    // Hiding the only window of a row marks the row hidden at once, but the windows below move
    // only with the next _UpdatePositionControls.
    m_grid._GetGrid().ShowCellWindow(middle, false);
    EXPECT_FALSE(m_grid._GetGrid().m_rows[1].m_visible);
    m_grid._UpdatePositionControls();
    EXPECT_EQ(In(last), CRect(105, 25, 205, 45));
    m_grid._GetGrid().ShowCellWindow(middle, true);
    EXPECT_TRUE(m_grid._GetGrid().m_rows[1].m_visible);
    EXPECT_TRUE(IsWindowVisible(middle));
}

// A row's visibility follows all of its windows: it collapses with the last visible one, not with
// the first one hidden.
TEST_F(CellGrid, ARowStaysWhileOneOfItsWindowsIsVisible)
{
    Rows(2);
    HWND a = Cell(0, 1);
    HWND b = Cell(1, 1);
    m_grid._GetGrid().ShowCellWindow(a, false);
    EXPECT_TRUE(m_grid._GetGrid().m_rows[1].m_visible);
    m_grid._GetGrid().ShowCellWindow(b, false);
    EXPECT_FALSE(m_grid._GetGrid().m_rows[1].m_visible);
    m_grid._GetGrid().ShowCellWindow(reinterpret_cast<HWND>(0x77), true); // no cell: nothing
}

// Cells in row 0 run from 5 to 25. The filling window loses its margins on each side: (5, 5, 105,
// 25) becomes (7, 8, 101, 20).
TEST_F(CellGrid, WindowsSitInTheirCellsByFlagsAndMargins)
{
    Rows(2);
    HWND fill = Cell(0, 0, GP_HFILL | GP_VFILL, CRect(2, 3, 4, 5));
    HWND corner = Cell(1, 0, GP_RIGHT | GP_BOTTOM, CRect(0, 0, 6, 1));
    HWND centred = Cell(2, 0, GP_HCENTER | GP_VCENTER);
    HWND plain = Cell(3, 0, static_cast<EGridPosition>(0), CRect(9, 9, 9, 9));
    HWND beyond = Cell(0, 7);
    m_grid._UpdatePositionControls();
    EXPECT_EQ(In(fill), CRect(7, 8, 101, 20));
    // The right edge is 205 - 6 = 199 and the bottom 25 - 1 = 24; the window's own 10 by 8 gives
    // the other two edges.
    EXPECT_EQ(In(corner), CRect(189, 16, 199, 24));
    // Centring leaves (100 - 10) / 2 = 45 on the left and (20 - 8) / 2 = 6 above.
    EXPECT_EQ(In(centred), CRect(250, 11, 260, 19));
    EXPECT_EQ(In(plain), CRect(305, 5, 405, 25)); // the whole cell, margins ignored
    // Row 7 does not exist, so the window keeps its column's width but gets no height.
    EXPECT_EQ(In(beyond), CRect(5, 5, 105, 5));
}

// Exactly filling the content area does not bring up the bar. Eight rows make 160 pixels and do.
TEST_F(CellGrid, TheBarShowsOnlyWhileTheRowsAreHigherThanTheContentArea)
{
    Rows(5); // 100 pixels in a content area of 100
    m_grid._UpdatePositionControls();
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Position(), 0);
    Rows(3);
    m_grid._UpdatePositionControls();
    EXPECT_TRUE(BarShown());
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_grid.GetSafeHwnd(), SB_VERT, &info));
    EXPECT_EQ(info.nPage, 100u);
    EXPECT_EQ(info.nMax, 160);
    m_grid._DoScroll(SB_VERT, SB_PAGEDOWN, 0);
    // The highest position is nMax - nPage + 1 = 160 - 100 + 1 = 61, so a page down from 0 stops
    // there instead of at 100.
    EXPECT_EQ(Position(), 61); // held within the range
    // Two rows fit again. The bar goes and the position returns to 0, as the rows would otherwise
    // stay shifted with no bar to bring them back.
    m_grid._GetGrid().m_rows.resize(2);
    m_grid._UpdatePositionControls();
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Position(), 0);
}

// The steps build on each other: a line is 25 pixels and a page 100, so the first two lead from 0
// to 25 and then 125. Going up stops at 0, and the end code leaves the position alone.
TEST_F(CellGrid, BarCodesMoveByLinesPagesAndThumb)
{
    Rows(30); // 600 pixels
    HWND first = Cell(0, 0);
    m_grid._UpdatePositionControls();
    struct Step {
        UINT code;
        UINT thumb;
        int expected;
    };
    const Step steps[] = {
        {SB_LINEDOWN, 0, 25}, {SB_PAGEDOWN, 0, 125}, {SB_LINEUP, 0, 100}, {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},    {SB_THUMBTRACK, 333, 333}, {SB_THUMBPOSITION, 40, 40}, {SB_ENDSCROLL, 0, 40},
    };
    for (const Step& s : steps) {
        // The code travels in the low word and the thumb position in the high word, as Windows
        // sends them.
        SendMessageW(m_grid.GetSafeHwnd(), WM_VSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
        EXPECT_EQ(Position(), s.expected) << "code " << s.code;
    }
    EXPECT_EQ(In(first).top, 5 - 40);
}

// The message is addressed to the child, and the grid sees it in PreTranslateMessage. It scrolls
// but returns false, so the message still goes on to its target.
TEST_F(CellGrid, ANotchOfTheWheelOverAChildScrollsTwentyFivePixels)
{
    Rows(30);
    HWND child = Cell(0, 3);
    m_grid._UpdatePositionControls();
    MSG up{child, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0, {0, 0}};
    EXPECT_FALSE(m_grid.PreTranslateMessage(&up));
    EXPECT_EQ(Position(), 0);
    // The cast keeps the low 16 bits of the negative distance; the receiver reads the high word as
    // signed again.
    MSG down{child, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0, 0, {0, 0}};
    EXPECT_FALSE(m_grid.PreTranslateMessage(&down));
    EXPECT_EQ(Position(), 25);
    EXPECT_EQ(In(child).top, 5 + 60 - 25);
    // Two notches are worth 50 pixels, more than the 25 scrolled so far, so the position stops at
    // 0.
    MSG twoUp{child, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0, 0, {0, 0}};
    m_grid.PreTranslateMessage(&twoUp);
    EXPECT_EQ(Position(), 0);
}

// Distances count from the previous mouse move, not from where the button went down. After the
// move to 50, the move to 90 scrolls by 40, although it is only 10 from the start at 80.
TEST_F(CellGrid, DraggingScrollsAgainstTheMouseWithinTheContent)
{
    Rows(10); // 200 pixels in 100
    m_grid._UpdatePositionControls();
    HWND grid = m_grid.GetSafeHwnd();
    SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 80));
    EXPECT_EQ(GetCapture(), grid);
    SendMessageW(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 50)); // up by 30
    EXPECT_EQ(Position(), 0);                                          // already at the top
    SendMessageW(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 90)); // down by 40
    EXPECT_EQ(Position(), 40);
    // The button state in the message decides, not the capture, which is still held at this point.
    SendMessageW(grid, WM_MOUSEMOVE, 0, MAKELPARAM(50, 10)); // without the button: nothing
    EXPECT_EQ(Position(), 40);
    SendMessageW(grid, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), grid);
}

// The host was never given a font, so the grid's reply has to come from itself.
TEST_F(CellGrid, TheGridAnswersItsOwnFontWhenTheParentHasNone)
{
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_grid.GetSafeHwnd(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW read{};
    ASSERT_NE(GetObjectW(font, sizeof read, &read), 0);
    EXPECT_EQ(std::wstring(read.lfFaceName), L"MS Sans Serif");
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(AfxGetInstanceHandle(), L"CWndGrid", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    // A second grid must be created although the window class already exists. It is destroyed
    // here, before TearDown removes the host.
    CWndGrid second; // the class is registered once
    EXPECT_TRUE(second.Create(&m_host, CRect(0, 0, 10, 10)));
    second.DestroyWindow();
}
