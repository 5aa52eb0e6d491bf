/*
 * Splits a window into panes and lets the user drag the lines between them. The panes form a tree
 * in m_layout; RecalcLayout sizes that tree, derives the list of dividing lines from it and then
 * places the pane windows. A press picks a line from the list into m_drag, moves only shift an
 * inverted bar, and the release changes the weights and lays out again. Because m_drag points into
 * m_intersections, the list has to be rebuilt through _UpdateIntersections, which finds the
 * dragged line again.
 */
#include "dyndialog/layout/CWndGridLayoutSplitter.h"

#include <algorithm>

#include "platform/win/window/Input.h"

// ---- C2DInvertedTracker -------------------------------------------------------------------

void C2DInvertedTracker::Invert(CDC& dc, const CRect& rect)
{
    // Inverting the same rectangle twice restores the pixels, so the tracker needs no saved
    // background, only the exact rectangle it drew last.
    dc.InvertRect(&rect);
}

void C2DInvertedTracker::Move(CDC& dc, const CRect& rect)
{
    // The old bar goes before the new one is drawn; in an overlap each inversion then cancels
    // correctly.
    if (!m_last.IsRectEmpty())
        Invert(dc, m_last);
    Invert(dc, rect);
    m_last = rect;
}

void C2DInvertedTracker::Erase(CDC& dc)
{
    if (!m_last.IsRectEmpty())
        Invert(dc, m_last);
    // Emptied so that a second Erase does not bring the bar back.
    m_last.SetRectEmpty();
}

// ---- CWndGridLayoutSplitter ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndGridLayoutSplitter, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CWndGridLayoutSplitter::CWndGridLayoutSplitter() = default;
CWndGridLayoutSplitter::~CWndGridLayoutSplitter() = default;

bool CWndGridLayoutSplitter::Create(CWnd* parent)
{
    if (!parent)
        return false;
    // The class has neither cursor nor background brush; OnMouseMove sets the cursor and
    // OnEraseBkgnd paints the margins.
    LPCWSTR cls = AfxRegisterWndClass(CS_DBLCLKS);
    CRect client;
    parent->GetClientRect(&client);
    return CreateEx(0, cls, L"DockManager", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client,
                    parent, 0xE900) != FALSE;
}

CWndGridLayoutSplitter::CPane CWndGridLayoutSplitter::GetRootPane()
{
    return CPane(m_layout.GetRoot());
}

CWndGridLayoutSplitter::CPane CWndGridLayoutSplitter::AddPane(CPane parent, long size, bool row)
{
    CGridItem* item = row ? m_layout.AddRow(parent.Item(), size, 100.0f, m_margin)
                          : m_layout.AddColumn(parent.Item(), size, 100.0f, m_margin);
    // All children of the parent get equal whole weights that add up to 100, the remainder going
    // to the first ones: three panes get 34, 33 and 33. Weights changed by dragging are lost when
    // a pane is added. The new pane shows up only after RecalcLayout.
    if (CGridItem* p = parent.Item(); p && !p->m_children.empty()) {
        const long n = static_cast<long>(p->m_children.size());
        for (long i = 0; i < n; ++i)
            p->m_children[static_cast<size_t>(i)]->m_weight = static_cast<float>(100 / n + (i < 100 % n ? 1 : 0));
    }
    return CPane(item);
}

CWndGridLayoutSplitter::CPane CWndGridLayoutSplitter::AddColumn(CPane parent, long size)
{
    return AddPane(parent, size, false);
}

CWndGridLayoutSplitter::CPane CWndGridLayoutSplitter::AddRow(CPane parent, long size)
{
    return AddPane(parent, size, true);
}

// The handle is read at this moment, so the window has to be created before it is set. A pane
// without an item is ignored.
void CWndGridLayoutSplitter::SetPaneWindow(CPane pane, CWnd* window)
{
    if (CGridItem* item = pane.Item())
        item->AddControl(window ? window->GetSafeHwnd() : nullptr, GP_HFILL | GP_VFILL, CPoint(0, 0));
}

CWnd* CWndGridLayoutSplitter::GetPaneWindow(CPane) const
{
    return nullptr;
}

void CWndGridLayoutSplitter::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    // The order matters: the lines are taken from the rectangles that Resize computes.
    m_layout.Resize(client);
    _UpdateIntersections();
    m_layout.PositionControls();
    Invalidate(TRUE);
}

void CWndGridLayoutSplitter::_UpdateIntersections()
{
    // A drag that outlives the rebuild (a size change while the button is down) follows its
    // line into the new list, or ends when the line is gone.
    CGridItem* first = m_drag ? m_drag->m_first : nullptr;
    CGridItem* second = m_drag ? m_drag->m_second : nullptr;
    // m_drag dangles from here on, which is why its two items were copied first. The new pointer
    // is taken only after the list is complete.
    m_intersections.clear();
    m_layout.GetRoot()->GetIntersection(m_intersections, kHalfWidth);
    if (!m_drag)
        return;
    m_drag = nullptr;
    for (CGridIntersection& line : m_intersections)
        if (line.m_first == first && line.m_second == second)
            m_drag = &line;
    // EndTracking leaves the mouse captured; OnLButtonUp releases it even when no line is being
    // dragged.
    if (!m_drag)
        EndTracking();
}

CGridIntersection* CWndGridLayoutSplitter::_GetIntersectionAt(CPoint point)
{
    // The first hit wins where lines overlap. The pointer is good until the list is next rebuilt.
    for (CGridIntersection& line : m_intersections)
        if (line.m_rect.PtInRect(point))
            return &line;
    return nullptr;
}

CRect CWndGridLayoutSplitter::_GetBoundingRect(CGridIntersection& line)
{
    // A vertical line can move within the nearest enclosing row, a horizontal one within the
    // nearest enclosing column; without such an item the whole root is the bound.
    for (CGridItem* item = line.m_first; item; item = item->m_parent)
        if (item->m_row == line.m_vertical)
            return item->m_rect;
    return m_layout.GetRoot()->m_rect;
}

// Cuts pos so that the panes on the shrinking side keep their m_size, and with apply moves weight
// across the line. Take two panes of size 50 and weight 50 in 0 to 400, with the line at 200.
// Dragging to 100 gives limit 50 and ratio 100/150, so 33 of the 50 moves over and the weights
// become 17 and 83.
void CWndGridLayoutSplitter::_ResizeCells(long& pos, long current, long boundMin, long boundMax, CGridItem* first,
                                          bool apply)
{
    if (!first)
        return;
    const bool towardMin = pos < current;
    long sum = 0;
    float total = 0.0f;
    if (first->m_parent) {
        if (towardMin) {
            for (CGridItem* item = first; item; item = item->GetPreviousSibling()) {
                sum += item->m_size;
                total += item->m_weight;
            }
        } else {
            for (CGridItem* item = first->GetNextSibling(); item; item = item->GetNextSibling()) {
                sum += item->m_size;
                total += item->m_weight;
            }
        }
    }
    const long limit = towardMin ? boundMin + sum : boundMax - sum;
    pos = towardMin ? std::max(pos, limit) : std::min(pos, limit);
    // With no room left on that side there is nothing to share out, and the ratio below would
    // divide by zero.
    if (!apply || limit == current)
        return;
    const float ratio = static_cast<float>(pos - current) / static_cast<float>(limit - current);
    // Weight moves in whole units, rounded down: in the example above a drag of 2 pixels gives
    // 0.67 and changes nothing.
    float remaining = static_cast<float>(static_cast<long>(ratio * total));
    CGridItem* growing = towardMin ? first->GetNextSibling() : first;
    if (!growing || remaining <= 0.0f)
        return;
    growing->m_weight += remaining;
    for (CGridItem* item = towardMin ? growing->GetPreviousSibling() : growing->GetNextSibling();
         item && remaining > 0.0f; item = towardMin ? item->GetPreviousSibling() : item->GetNextSibling()) {
        // The pane next to the line gives first and none falls below zero. As remaining is at most
        // the total of these panes, what one side gains the other loses and the sum stays the
        // same.
        const float give = std::min(remaining, item->m_weight);
        item->m_weight -= give;
        remaining -= give;
    }
}

void CWndGridLayoutSplitter::_ResizeCells(CGridIntersection& line, CPoint& point, bool apply)
{
    if (!line.m_first)
        return;
    // Only the coordinate across the line is cut; the other one is left as it came. Drag preview
    // and release both come through here, so they obey the same limits.
    const CRect bound = _GetBoundingRect(line);
    if (line.m_vertical) {
        long pos = point.x;
        _ResizeCells(pos, line.m_first->m_rect.right, bound.left, bound.right, line.m_first, apply);
        point.x = static_cast<int>(pos);
    } else {
        long pos = point.y;
        _ResizeCells(pos, line.m_first->m_rect.bottom, bound.top, bound.bottom, line.m_first, apply);
        point.y = static_cast<int>(pos);
    }
}

CRect CWndGridLayoutSplitter::TrackerRect(const CGridIntersection& line, long pos) const
{
    CRect r = line.m_rect;
    if (line.m_vertical)
        r.OffsetRect(static_cast<int>(pos) - r.left, 0);
    else
        r.OffsetRect(0, static_cast<int>(pos) - r.top);
    return r;
}

void CWndGridLayoutSplitter::EndTracking()
{
    {
        // The bar has to be erased before WS_CLIPCHILDREN returns, or the parts lying over pane
        // windows would stay inverted. The block releases the device context before the style
        // changes.
        CClientDC dc(this);
        m_tracker.Erase(dc);
    }
    ModifyStyle(0, WS_CLIPCHILDREN);
    m_drag = nullptr;
}

void CWndGridLayoutSplitter::OnLButtonDown(UINT, CPoint point)
{
    Default();
    m_drag = _GetIntersectionAt(point);
    // Without this style the tracker bar can be drawn across the pane windows.
    if (m_drag)
        ModifyStyle(WS_CLIPCHILDREN, 0);
    SetCapture();
}

void CWndGridLayoutSplitter::OnMouseMove(UINT, CPoint point)
{
    if (m_drag) {
        CPoint clamped = point;
        // With apply false this only cuts the copied point; the weights stay untouched until the
        // button is released.
        _ResizeCells(*m_drag, clamped, false);
        const long pos = m_drag->m_vertical ? clamped.x : clamped.y;
        CClientDC dc(this);
        m_tracker.Move(dc, TrackerRect(*m_drag, pos));
        ::SetCursor(::LoadCursorW(nullptr, m_drag->m_vertical ? IDC_SIZEWE : IDC_SIZENS));
        return;
    }
    const CGridIntersection* line = _GetIntersectionAt(point);
    ::SetCursor(::LoadCursorW(nullptr, !line ? IDC_ARROW : line->m_vertical ? IDC_SIZEWE : IDC_SIZENS));
}

void CWndGridLayoutSplitter::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (m_drag) {
        CGridIntersection* line = m_drag;
        {
            CClientDC dc(this);
            m_tracker.Erase(dc);
        }
        ModifyStyle(0, WS_CLIPCHILDREN);
        // The line is still valid here because the list is rebuilt only in RecalcLayout. m_drag is
        // cleared before that call, so the rebuild does not look for a finished drag.
        _ResizeCells(*line, point, true);
        m_drag = nullptr;
        RecalcLayout();
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CWndGridLayoutSplitter::OnCancelMode()
{
    Default();
    if (!m_drag)
        return;
    // Dropping the drag needs no undo, since the weights have not been changed yet.
    EndTracking();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

BOOL CWndGridLayoutSplitter::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // Only the four margin strips are filled. TRUE reports the erasing as done, so the rest keeps
    // its pixels until the lines and panes paint themselves.
    dc->FillSolidRect(r.left, r.top, m_margin.cx, r.Height(), face);
    dc->FillSolidRect(r.right - m_margin.cx, r.top, m_margin.cx, r.Height(), face);
    dc->FillSolidRect(r.left, r.top, r.Width(), m_margin.cy, face);
    dc->FillSolidRect(r.left, r.bottom - m_margin.cy, r.Width(), m_margin.cy, face);
    return TRUE;
}

void CWndGridLayoutSplitter::OnPaint()
{
    CPaintDC dc(this);
    _DrawSplitters(dc);
}

void CWndGridLayoutSplitter::_DrawSplitters(CDC& dc)
{
    // Drawn backwards so that the first line in the list ends up on top, the same one
    // _GetIntersectionAt picks where lines overlap.
    for (auto it = m_intersections.rbegin(); it != m_intersections.rend(); ++it)
        _DrawIntersection(dc, *it);
    CRect r;
    GetClientRect(&r);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const CRect top(r.left, r.top, r.right, r.top + 2), bottom(r.left, r.bottom - 2, r.right, r.bottom);
    dc.Draw3dRect(&top, shadow, light);
    dc.Draw3dRect(&bottom, shadow, light);
    ::GdiFlush();
}

void CWndGridLayoutSplitter::_DrawIntersection(CDC& dc, const CGridIntersection& line)
{
    // The bar is lengthened by 3 pixels at both ends, then drawn from outside in: a shadow frame,
    // a frame of light and face colour, and the filled core. A bar 8 pixels wide keeps a core of
    // 4.
    CRect r = line.m_rect;
    if (line.m_vertical)
        r.InflateRect(0, 3);
    else
        r.InflateRect(3, 0);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT),
                   face = ::GetSysColor(COLOR_BTNFACE);
    dc.Draw3dRect(&r, shadow, shadow);
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, light, face);
    r.DeflateRect(1, 1);
    dc.FillSolidRect(&r, face);
}

void CWndGridLayoutSplitter::OnSize(UINT, int, int)
{
    Default();
    RecalcLayout();
}
