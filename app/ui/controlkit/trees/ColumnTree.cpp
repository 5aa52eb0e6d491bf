/*
 * Shows a tree with columns by placing a header control above a tree control in one window and
 * painting each item's tab-separated text over the tree's own drawing. The header holds the column
 * widths; UpdateColumns copies them into this window and the tree, and Layout turns their total
 * into the scroll range and the children's positions. Scrolling shifts both children left by
 * m_scroll, so an x inside the tree is already a column coordinate. Tree notifications other than
 * custom drawing go on to the parent as if this window had raised them.
 */
#include "ui/controlkit/trees/ColumnTree.h"

#include <algorithm>

#include "guicontrols/skin/CToolBarFix.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"

namespace {

// Tree styles the window scrolls sideways itself and shows every text in columns with.
constexpr DWORD kTreeNoHorizontalScroll = 0x8000;
constexpr DWORD kTreeNoToolTips = 0x0080;
// Ampersands in item text are drawn as they are, and text too wide for its cell ends in an
// ellipsis.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// Measures with the font currently selected in the DC, so callers must select the tree's drawing
// font first.
int TextWidth(HDC dc, const std::wstring& text)
{
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

} // namespace

// Empty fields are kept and at least one part is returned, so callers may take element 0
// unchecked: "a\t\tb" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::wstring> CColumnTreeWnd::SplitColumns(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = text.find(L'\t', start);
        parts.push_back(text.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos)
            return parts;
        start = tab + 1;
    }
}

BOOL CColumnTreeWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // A system colour index plus one is how a window class names a system brush, so there is no
    // brush to delete.
    const LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CWnd::CreateEx(0, cls, L"", style | WS_CHILD | WS_HSCROLL, rect, parent, id);
}

// The children start with empty rectangles. The closing UpdateColumns places them through Layout,
// so m_headerHeight must be set before it.
void CColumnTreeWnd::OnCreateChildren()
{
    const CRect none(0, 0, 0, 0);
    m_tree.Create(WS_CHILD | WS_VISIBLE | kTreeNoHorizontalScroll | kTreeNoToolTips, none, this, kTreeId);
    m_header.Create(WS_CHILD | WS_VISIBLE | HDS_FULLDRAG, none, this, kHeaderId);
    const HFONT font = m_tree.GetDrawingFont();
    m_header.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    HDC dc = ::GetDC(m_header.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, L"A", 1, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_header.m_hWnd, dc);
    const bool modern = CToolBarFix::ReadComCtl32Version() >= 600;
    // A font 16 pixels high gives a header of 23 pixels with common controls 6.00 or later, and 20
    // otherwise.
    m_headerHeight = size.cy + 4 + (modern ? 3 : 0);
    m_expanderWidth = modern ? 9 : 6;
    UpdateColumns();
}

int CColumnTreeWnd::InsertColumn(int index, LPCWSTR caption, int width)
{
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<LPWSTR>(caption);
    item.cxy = width;
    item.fmt = HDF_LEFT | HDF_STRING;
    const int at = m_header.InsertItem(index, &item);
    UpdateColumns();
    return at;
}

// An index outside the counted columns gives 0.
int CColumnTreeWnd::GetColumnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_widths[static_cast<size_t>(column)] : 0;
}

// Must run after each change to the header, because drawing, hit testing and scrolling use these
// copies. Header items past kMaxColumns are left out of both the widths and the total. Widths of
// 100, 80 and 60 give a first column of 100 and a total of 240.
void CColumnTreeWnd::UpdateColumns()
{
    m_columns = std::min(kMaxColumns, m_header.m_hWnd ? m_header.GetItemCount() : 0);
    m_total = 0;
    for (int i = 0; i < m_columns; ++i) {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        m_header.GetItem(i, &item);
        m_widths[static_cast<size_t>(i)] = item.cxy;
        m_total += item.cxy;
    }
    m_tree.m_firstColumnWidth = m_columns ? m_widths[0] : 0;
    m_tree.m_totalWidth = m_total;
    Layout();
}

void CColumnTreeWnd::Layout()
{
    // Columns can be updated before the tree window exists; there is nothing to place then.
    if (!m_hWnd || !m_tree.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // With 500 pixels of columns in a 300 pixel window the limit is 200. Widening the window
    // lowers the limit, and the clamp pulls the content back with it.
    const int limit = std::max(0, m_total - client.Width());
    m_scroll = std::clamp(m_scroll, 0, limit);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The scroll range includes its last value: 0 to 499 with a page of 300 lets the thumb reach
    // 200, the same limit as above.
    info.nMax = std::max(0, m_total - 1);
    info.nPage = static_cast<UINT>(client.Width());
    info.nPos = m_scroll;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
    // The children grow by what they are shifted, so their right edge still meets the window's: at
    // scroll 200 they run from -200 to 300.
    const int width = client.Width() + m_scroll;
    m_header.MoveWindow(-m_scroll, 0, width, m_headerHeight);
    m_tree.MoveWindow(-m_scroll, m_headerHeight, width, std::max(0, client.Height() - m_headerHeight));
    // A changed column width may leave the tree's size as it was, so the repaint has to be asked
    // for.
    m_tree.Invalidate(FALSE);
}

// Takes positions out of range, since Layout clamps them; OnHScroll relies on this when it steps
// past either end or passes m_total for the far right.
void CColumnTreeWnd::Scroll(int position)
{
    m_scroll = position;
    Layout();
}

void CColumnTreeWnd::OnHScroll(UINT code, int thumb)
{
    CRect client;
    GetClientRect(&client);
    switch (code) {
    case SB_LINELEFT: Scroll(m_scroll - kLineStep); break;
    case SB_LINERIGHT: Scroll(m_scroll + kLineStep); break;
    case SB_PAGELEFT: Scroll(m_scroll - client.Width()); break;
    case SB_PAGERIGHT: Scroll(m_scroll + client.Width()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: Scroll(thumb); break;
    case SB_LEFT: Scroll(0); break;
    case SB_RIGHT: Scroll(m_total); break;
    default: break;
    }
}

// Fits a column to the widest text found and returns the new width, or -1 for a column that does
// not exist. Children of closed items are not measured, so opening a branch later can show wider
// text.
int CColumnTreeWnd::AutoSizeColumn(int column)
{
    if (column < 0 || column >= m_columns)
        return -1;
    HDC dc = ::GetDC(m_tree.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_tree.GetDrawingFont());
    const int indent = static_cast<int>(m_tree.GetIndent());
    const bool linesAtRoot = (m_tree.GetStyle() & TVS_LINESATROOT) != 0;
    int widest = 0;
    // The first top-level item and, below each open item, its children.
    struct At {
        HTREEITEM item;
        int level;
    };
    std::vector<At> pending;
    if (HTREEITEM first = m_tree.GetRootItem())
        pending.push_back({first, 0});
    while (!pending.empty()) {
        const At at = pending.back();
        pending.pop_back();
        const std::vector<std::wstring> parts = SplitColumns(m_tree.GetItemText(at.item).GetString());
        // An item with fewer parts than columns counts as zero wide here.
        int width = static_cast<size_t>(column) < parts.size() ? TextWidth(dc, parts[static_cast<size_t>(column)]) : 0;
        if (column == 0) {
            int image = -1, selected = -1;
            const bool hasImage = m_tree.GetImageList(TVSIL_NORMAL) && m_tree.GetItemImage(at.item, image, selected);
            // Only the first column is pushed right by the tree structure. With an indent of 19,
            // an item at level 2 with an image and root lines adds 19 * (2 + 1 + 1) = 76 pixels.
            width += indent * (at.level + (hasImage ? 1 : 0) + (linesAtRoot ? 1 : 0));
        }
        widest = std::max(widest, width);
        if (m_tree.GetItemState(at.item, TVIS_EXPANDED) & TVIS_EXPANDED)
            for (HTREEITEM c = m_tree.GetChildItem(at.item); c; c = m_tree.GetNextSiblingItem(c))
                pending.push_back({c, at.level + 1});
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_tree.m_hWnd, dc);
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    item.cxy = widest + kFitMargin;
    m_header.SetItem(column, &item);
    UpdateColumns();
    return item.cxy;
}

// Repaints one row from the label rightwards, leaving the control's own lines and expander to the
// left of it. The caller must have selected the tree's font, because the highlight is sized from
// measured text.
void CColumnTreeWnd::DrawItem(HDC dc, HTREEITEM item)
{
    CRect label, row;
    if (!m_tree.GetItemRect(item, &label, TRUE) || !m_tree.GetItemRect(item, &row, FALSE))
        return;
    const int firstRight = m_columns ? m_widths[0] : row.right;
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    // When the indent reaches past a narrow first column, erasing starts just inside that column
    // instead: a label at 60 with a column edge at 40 clears from 39.
    Fill(dc, RECT{std::min<LONG>(label.left, firstRight - 1), row.top, row.right, row.bottom}, window);

    // Column edges and the row's bottom line.
    int x = 0;
    for (int i = 0; i < m_columns; ++i) {
        x += m_widths[static_cast<size_t>(i)];
        RECT edge{x - 2, row.top, x, row.bottom};
        ::DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_RIGHT);
    }
    RECT bottom{0, row.bottom - 2, std::max(m_total, 0), row.bottom};
    ::DrawEdge(dc, &bottom, BDR_SUNKENINNER, BF_BOTTOM);

    const bool fullRow = (m_tree.GetStyle() & TVS_FULLROWSELECT) != 0;
    const UINT state = m_tree.GetItemState(item, TVIS_SELECTED | TVIS_DROPHILITED);
    const bool focused = ::GetFocus() == m_tree.m_hWnd;
    COLORREF back = window, ink = ::GetSysColor(COLOR_WINDOWTEXT);
    if (state & (TVIS_SELECTED | TVIS_DROPHILITED)) {
        // A drop target is highlighted even without focus, while a selected row without focus gets
        // the button face and keeps the normal text colour.
        back = ::GetSysColor(focused || (state & TVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        ink = focused || (state & TVIS_DROPHILITED) ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ink;
    }
    const std::vector<std::wstring> parts = SplitColumns(m_tree.GetItemText(item).GetString());
    RECT area{label.left, row.top, 0, row.bottom};
    // Without full-row selection the highlight hugs the first text but stays 4 pixels inside its
    // column. A label at 40 in a column of 100 ends at 94 for 50 pixels of text, and at 96 for 70.
    area.right = fullRow ? m_total : std::min<LONG>(label.left + TextWidth(dc, parts[0]) + 4, firstRight - 4);
    if (back != window)
        Fill(dc, area, back);
    if (focused && item == m_tree.GetCaret())
        ::DrawFocusRect(dc, &area);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ink);
    RECT text{area.left + 2, area.top + 1, area.right - 2, area.bottom - 1};
    ::DrawTextW(dc, parts[0].c_str(), static_cast<int>(parts[0].size()), &text, kTextFormat);
    ::SetTextColor(dc, fullRow ? ink : ::GetSysColor(COLOR_WINDOWTEXT));
    int left = 0;
    // Missing parts leave their cells blank, and parts beyond the last column are not drawn.
    // Widths of 100 and 80 put the second text between 102 and 178.
    for (int i = 1; i < m_columns && static_cast<size_t>(i) < parts.size(); ++i) {
        left += m_widths[static_cast<size_t>(i - 1)];
        RECT cell{left + 2, row.top, left + m_widths[static_cast<size_t>(i)] - 2, row.bottom};
        const std::wstring& part = parts[static_cast<size_t>(i)];
        ::DrawTextW(dc, part.c_str(), static_cast<int>(part.size()), &cell, kTextFormat);
    }
}

LRESULT CColumnTreeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The children need a window that was accepted, so the base class handles the message
        // first.
        if (result != -1)
            OnCreateChildren();
        return result;
    }
    case WM_SIZE:
        Layout();
        return 0;
    case WM_HSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, SB_HORZ, &info);
        // The message has room for only 16 bits of position, so while the thumb is dragged the
        // full value comes from the scroll bar.
        OnHScroll(LOWORD(wParam), LOWORD(wParam) == SB_THUMBTRACK ? info.nTrackPos : static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header)
            break;
        if (header->hwndFrom == m_header.m_hWnd) {
            if (header->code == UINT(HDN_ITEMCHANGEDW) || header->code == UINT(HDN_TRACKW) ||
                header->code == UINT(HDN_ENDTRACKW))
                UpdateColumns();
            else if (header->code == UINT(HDN_DIVIDERDBLCLICKW))
                AutoSizeColumn(reinterpret_cast<NMHEADERW*>(lParam)->iItem);
            return 0;
        }
        if (header->hwndFrom == m_tree.m_hWnd) {
            if (header->code == UINT(NM_CUSTOMDRAW)) {
                auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
                // Without this answer the tree would not send the post-paint stage, where the
                // columns are drawn.
                if (draw->dwDrawStage == CDDS_PREPAINT)
                    return CDRF_NOTIFYPOSTPAINT;
                if (draw->dwDrawStage == CDDS_POSTPAINT) {
                    // Over the control's own drawing, item by item.
                    CRect client;
                    m_tree.GetClientRect(&client);
                    HGDIOBJ old = ::SelectObject(draw->hdc, m_tree.GetDrawingFont());
                    // The next visible item may lie below the window, so the walk stops at the
                    // first row starting past the client area.
                    for (HTREEITEM item = m_tree.GetFirstVisibleItem(); item; item = m_tree.GetNextVisibleItem(item)) {
                        CRect r;
                        if (!m_tree.GetItemRect(item, &r, FALSE) || r.top >= client.bottom)
                            break;
                        DrawItem(draw->hdc, item);
                    }
                    ::SelectObject(draw->hdc, old);
                }
                return CDRF_DODEFAULT;
            }
            // The tree's word to the parent comes from this window.
            const HWND parent = ::GetParent(m_hWnd);
            if (!parent)
                return 0;
            const HWND from = header->hwndFrom;
            const UINT_PTR id = header->idFrom;
            // The record is altered in place so that any data following the NMHDR reaches the
            // parent too, and the sender's values are put back afterwards. The parent's answer is
            // returned, so it can still refuse an action.
            header->hwndFrom = m_hWnd;
            header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
            const LRESULT answer = ::SendMessageW(parent, WM_NOTIFY, header->idFrom, lParam);
            header->hwndFrom = from;
            header->idFrom = id;
            return answer;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Makes a double click in the columns beyond the first act on the row's item. With a first column
// of 100 and a total of 240, a click at 150 notifies and toggles, while one at 250 does nothing.
// With full-row selection this applies from the label's left edge onwards.
LRESULT CColumnTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK) {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        TVHITTESTINFO hit{};
        hit.pt = point;
        HitTest(&hit);
        // The row's item even where the control sees no item (right of its label).
        HTREEITEM item = hit.hItem;
        CRect label;
        for (HTREEITEM at = GetFirstVisibleItem(); !item && at; at = GetNextVisibleItem(at)) {
            CRect row;
            if (GetItemRect(at, &row, FALSE) && point.y >= row.top && point.y < row.bottom)
                item = at;
        }
        if (!item || !GetItemRect(item, &label, TRUE))
            return CTreeCtrlEx::WindowProc(message, wParam, lParam);
        auto notifyAndToggle = [&] {
            // The parent is told before the branch toggles, and its answer is not used.
            NMHDR record{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), UINT(NM_DBLCLK)};
            if (const HWND parent = ::GetParent(m_hWnd))
                ::SendMessageW(parent, WM_NOTIFY, record.idFrom, reinterpret_cast<LPARAM>(&record));
            Expand(item, TVE_TOGGLE);
            return 0;
        };
        const bool onLabelOrRight = point.x >= label.left;
        if (onLabelOrRight && (GetStyle() & TVS_FULLROWSELECT))
            return point.x < m_totalWidth ? notifyAndToggle() : 0;
        if (onLabelOrRight) {
            HDC dc = ::GetDC(m_hWnd);
            HGDIOBJ old = ::SelectObject(dc, GetDrawingFont());
            const std::wstring first = CColumnTreeWnd::SplitColumns(GetItemText(item).GetString())[0];
            // The clickable label ends 6 pixels after its text or at the column's edge, whichever
            // comes first: a label at 40 with 30 pixels of text ends at 76.
            const int right = std::min(static_cast<int>(label.left) + TextWidth(dc, first) + 6, m_firstColumnWidth);
            ::SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
            if (point.x < right)
                return CTreeCtrlEx::WindowProc(message, wParam, lParam);
        }
        if (point.x < m_firstColumnWidth)
            return CTreeCtrlEx::WindowProc(message, wParam, lParam);
        return point.x < m_totalWidth ? notifyAndToggle() : 0; // right of the columns: empty space
    }
    return CTreeCtrlEx::WindowProc(message, wParam, lParam);
}
