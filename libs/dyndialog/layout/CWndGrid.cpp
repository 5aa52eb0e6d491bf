/*
 * Places child windows in the cells of a table and scrolls that table vertically. CGridCtrl holds
 * the rows, the columns and a map from window to cell, and turns them into pixels; CWndGrid owns
 * one and supplies the window, the scroll bar and the font. Bar, wheel and drag each set a new
 * position on the scroll bar and then run _UpdateScrollRanges, which reads it back and has
 * PositionCells move the windows. The scroll bar itself is the store of the position. Adding a row
 * or hiding a cell moves nothing until that layout runs again.
 */
#include "dyndialog/layout/CWndGrid.h"

#include <algorithm>
#include <climits>

#include "dyndialog/layout/CellPlacement.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"

namespace {

constexpr wchar_t kClass[] = L"CWndGrid";

// The top of every line and the end of the last, hidden lines adding nothing.
std::vector<long> Starts(const std::vector<CGridLine>& lines)
{
    std::vector<long> starts(lines.size() + 1, 0);
    // Sizes 20, 20 (hidden) and 30 give 0, 20, 20, 50: the hidden line starts where the next one
    // does.
    for (size_t i = 0; i < lines.size(); ++i)
        starts[i + 1] = starts[i] + (lines[i].m_visible ? lines[i].m_size : 0);
    return starts;
}

// The same sums as Starts for a single line. On an index past the end it returns false and leaves
// both outputs untouched.
bool Extent(const std::vector<CGridLine>& lines, unsigned index, long& first, long& last)
{
    if (index >= lines.size())
        return false;
    first = 0;
    for (unsigned i = 0; i < index; ++i)
        if (lines[i].m_visible)
            first += lines[i].m_size;
    last = first + (lines[index].m_visible ? lines[index].m_size : 0);
    return true;
}

} // namespace

// ---- CGridCtrl ------------------------------------------------------------------------------

void CGridCtrl::Init(long columns, long rowHeight)
{
    // The count is raised to zero before the cast, because a negative one would turn into a huge
    // size. Cells already in the map stay and refer to their rows by index, so those rows have to
    // be added again.
    m_columns.assign(static_cast<size_t>(std::max(0L, columns)), CGridLine{true, m_defaultColumnWidth});
    m_rows.clear();
    m_defaultRowHeight = rowHeight;
}

long CGridCtrl::AddRow()
{
    // The row takes the default height of this moment; a later change of the default leaves it
    // alone.
    m_rows.push_back(CGridLine{true, m_defaultRowHeight});
    return static_cast<long>(m_rows.size() - 1);
}

bool CGridCtrl::GetRowExtent(unsigned index, long& top, long& bottom) const
{
    return Extent(m_rows, index, top, bottom);
}

bool CGridCtrl::GetColumnExtent(unsigned index, long& left, long& right) const
{
    return Extent(m_columns, index, left, right);
}

// With columns 100 wide, column1 = 1 and column2 = 2 give left 100 and right 300. Negative indexes
// are sorted out before the cast to unsigned.
CRect CGridCtrl::GetCellRect(long column1, long row1, long column2, long row2) const
{
    long unused, left = 0, top = 0, right = 0, bottom = 0;
    if (column1 < 0 || !GetColumnExtent(static_cast<unsigned>(column1), left, unused))
        left = 0;
    if (row1 < 0 || !GetRowExtent(static_cast<unsigned>(row1), top, unused))
        top = 0;
    if (column2 < 0 || !GetColumnExtent(static_cast<unsigned>(column2), unused, right))
        right = 0;
    if (row2 < 0 || !GetRowExtent(static_cast<unsigned>(row2), unused, bottom))
        bottom = 0;
    return CRect(left, top, right, bottom);
}

long CGridCtrl::SumColumnWidths(long first, long last) const
{
    long sum = 0;
    // Both ends are cut to the existing columns: -1 to 9 over four columns of 100 gives 400, and a
    // reversed range gives 0.
    const long end = std::min(last, static_cast<long>(m_columns.size()) - 1);
    for (long i = std::max(0L, first); i <= end; ++i)
        sum += m_columns[static_cast<size_t>(i)].m_size;
    return sum;
}

CGridCell& CGridCtrl::SetCell(HWND window)
{
    // A new entry starts in row 0, column 0 without margins, and the caller fills in the rest
    // through the reference. Later insertions into the map leave that reference valid.
    CGridCell& cell = m_cells[window];
    cell.m_hWnd = window;
    return cell;
}

void CGridCtrl::ShowCellWindow(HWND window, bool show)
{
    auto it = m_cells.find(window);
    if (it == m_cells.end())
        return;
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
    const long row = it->second.m_row;
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    // Showing the window opens the row at once; only hiding it needs the search for another
    // visible window in the same row. The row's flag changes here, but the rows below move only at
    // the next layout.
    bool visible = show;
    for (const auto& [other, cell] : m_cells)
        if (!visible && other != window && cell.m_row == row && IsWindowVisible(other))
            visible = true;
    m_rows[static_cast<size_t>(row)].m_visible = visible;
}

void CGridCtrl::PositionCells(CPoint origin)
{
    // The extents once for all cells, so that a pass stays linear in rows and cells.
    const std::vector<long> columns = Starts(m_columns), rows = Starts(m_rows);
    // An index without a line yields an empty span at 0, and a hidden line an empty span at its
    // own start.
    auto span = [](const std::vector<CGridLine>& lines, const std::vector<long>& starts, long index, long& a, long& b) {
        a = b = 0;
        if (index < 0 || static_cast<size_t>(index) >= lines.size())
            return;
        a = starts[static_cast<size_t>(index)];
        b = a + (lines[static_cast<size_t>(index)].m_visible ? lines[static_cast<size_t>(index)].m_size : 0);
    };
    HDWP batch = BeginDeferWindowPos(static_cast<int>(std::min<size_t>(m_cells.size(), INT_MAX)));
    if (!batch)
        return;
    for (const auto& [window, cell] : m_cells) {
        long left, right, top, bottom;
        span(m_columns, columns, cell.m_column, left, right);
        span(m_rows, rows, cell.m_row, top, bottom);
        CRect area(left, top, right, bottom);
        area.OffsetRect(origin.x, origin.y);
        RECT now{};
        // These are screen coordinates, but only the width and height are used, so nothing has to
        // be converted to the grid's client area.
        GetWindowRect(window, &now);
        const hvn::dyn::CellInsets margins{cell.m_margins.left, cell.m_margins.top, cell.m_margins.right,
                                           cell.m_margins.bottom};
        const CRect place = hvn::dyn::PlaceInCell(area, now.right - now.left, now.bottom - now.top, cell.m_position,
                                                  area, margins, margins);
        DeferWindowPos(batch, window, nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER);
    }
    EndDeferWindowPos(batch);
}

// ---- CWndGrid -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndGrid, CWnd)
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
ON_MESSAGE(WM_GETFONT, OnGetFont)
END_MESSAGE_MAP()

CWndGrid::CWndGrid(CSize size) : m_size(size)
{
    // Four columns of the default width and rows 20 high, so the grid has a usable table even
    // before its own Init is called.
    m_grid.Init(4, 20);
}

CWndGrid::~CWndGrid()
{
    delete m_ownFont;
}

void CWndGrid::Init(long columns, long, long rowHeight)
{
    m_grid.Init(columns, rowHeight);
}

bool CWndGrid::Create(CWnd* parent, const CRect& rect)
{
    HINSTANCE instance = AfxGetInstanceHandle();
    WNDCLASSW wc{};
    if (!GetClassInfoW(instance, kClass, &wc)) {
        wc = WNDCLASSW{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour used as a class brush is passed as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kClass;
        if (!RegisterClassW(&wc))
            return false;
    }
    // The parent's font is only borrowed and is not deleted here; m_ownFont belongs to the grid.
    // Testing both below keeps a repeated Create from allocating a second font.
    if (parent && parent->GetSafeHwnd())
        m_parentFont = reinterpret_cast<HFONT>(::SendMessageW(parent->GetSafeHwnd(), WM_GETFONT, 0, 0));
    if (!m_parentFont && !m_ownFont) {
        LOGFONTW font{};
        // Adding 36, half of 72, rounds to the nearest pixel: 804 / 72 gives 11. The minus sign
        // asks for a character height, not a cell height.
        font.lfHeight = -(8 * 96 + 36) / 72; // 8 points at 96 dots an inch
        font.lfWeight = FW_NORMAL;
        const wchar_t face[] = L"MS Sans Serif";
        std::copy(std::begin(face), std::end(face), font.lfFaceName);
        m_ownFont = new CFont;
        m_ownFont->CreateFontIndirect(&font);
    }
    return CreateEx(WS_EX_CONTROLPARENT | WS_EX_STATICEDGE, kClass, L"Grid",
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, 0) != FALSE;
}

// To be called after rows or cells have changed. The result is true even when there is no window
// yet and nothing was laid out.
bool CWndGrid::_UpdatePositionControls()
{
    _UpdateScrollRanges();
    return true;
}

long CWndGrid::ContentHeight() const
{
    long top = 0, bottom = 0;
    // The empty test comes first because size() - 1 would wrap around without rows.
    if (m_grid.m_rows.empty() || !m_grid.GetRowExtent(static_cast<unsigned>(m_grid.m_rows.size() - 1), top, bottom))
        return 0;
    return bottom;
}

void CWndGrid::_UpdateScrollRanges()
{
    if (!m_hWnd)
        return;
    CRect content;
    // Showing or hiding the vertical bar can change the client width and re-enter this method
    // through OnSize. Height and top left corner stay the same, so the rectangle taken here still
    // holds afterwards.
    GetClientRect(&content);
    content.DeflateRect(kBorder, kBorder);
    const long height = ContentHeight();
    if (content.Height() < height) {
        ::ShowScrollBar(m_hWnd, SB_VERT, TRUE);
        ::EnableScrollBar(m_hWnd, SB_VERT, ESB_ENABLE_BOTH);
        // Range and page in one call: a page set alone is cut to the range it finds.
        SCROLLINFO info{sizeof info, SIF_PAGE | SIF_RANGE, 0, static_cast<int>(height),
                        static_cast<UINT>(std::max(0, content.Height())), 0, 0};
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    } else {
        ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
        ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
    }
    // The position is read back only now, since the new range may have cut it. At position 50 the
    // first row starts at 5 - 50 = -45.
    m_grid.PositionCells(CPoint(content.left, content.top - ::GetScrollPos(m_hWnd, SB_VERT)));
}

void CWndGrid::_DoScroll(UINT, UINT code, UINT position)
{
    // The result may leave the range, as SetScrollPos cuts it: a line up from 10 gives -15 and
    // ends at 0. Codes not listed keep the position and just lay out again.
    int pos = ::GetScrollPos(m_hWnd, SB_VERT);
    switch (code) {
    case SB_LINEUP: pos -= kLine; break;
    case SB_LINEDOWN: pos += kLine; break;
    case SB_PAGEUP: pos -= kPage; break;
    case SB_PAGEDOWN: pos += kPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = static_cast<int>(position); break;
    default: break;
    }
    ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE);
    _UpdateScrollRanges();
}

void CWndGrid::ScrollBy(int step)
{
    SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    int pos = info.nPos;
    // Down is allowed only while rows remain below the page: with height 400 and page 150 a step
    // still counts at 249 but not at 250. The wide signed type keeps the unsigned page from
    // distorting the comparison.
    if (step < 0 && pos != 0)
        pos += step;
    else if (step > 0 && static_cast<long long>(info.nPage) < static_cast<long long>(ContentHeight()) - pos)
        pos += step;
    ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE);
    _UpdateScrollRanges();
}

BOOL CWndGrid::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_MOUSEWHEEL && m_hWnd) {
        const short delta = static_cast<short>(HIWORD(msg->wParam));
        // The division comes first, so only whole notches count: 120 gives -25, one line up, and
        // 60 gives 0.
        ScrollBy(delta / -120 * kLine);
        return FALSE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CWndGrid::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    _UpdateScrollRanges();
}

void CWndGrid::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    _DoScroll(SB_VERT, code, position);
    CWnd::OnVScroll(code, position, bar);
}

void CWndGrid::OnPaint()
{
    ::ValidateRect(m_hWnd, nullptr);
}

void CWndGrid::OnLButtonDown(UINT, CPoint point)
{
    // Capture keeps the moves coming when the pointer leaves the grid during a drag.
    SetCapture();
    m_last = point;
    ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
}

void CWndGrid::OnMouseMove(UINT flags, CPoint point)
{
    if (::GetCapture() != m_hWnd || !(flags & MK_LBUTTON))
        return;
    const int dy = m_last.y - point.y;
    // Moved along with every event, so each step is the distance since the previous move and not
    // since the button went down.
    m_last = point;
    if (dy != 0)
        ScrollBy(-dy);
}

void CWndGrid::OnLButtonUp(UINT flags, CPoint point)
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetFocus();
    CWnd::OnLButtonUp(flags, point);
}

void CWndGrid::OnDestroy()
{
    CWnd::OnDestroy();
    delete m_ownFont;
    // Cleared so that the destructor's delete does nothing and OnGetFont no longer touches the
    // deleted font.
    m_ownFont = nullptr;
}

LRESULT CWndGrid::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_ownFont ? static_cast<HFONT>(*m_ownFont) : m_parentFont);
}
