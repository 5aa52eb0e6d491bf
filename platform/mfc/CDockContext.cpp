#include "platform/mfc/CDockContext.h"

#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"

namespace {

constexpr UINT kSideDockBars[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};

// Moved the least that puts the point inside.
void AdjustToContain(CRect& rect, CPoint point)
{
    if (point.x < rect.left)
        rect.OffsetRect(point.x - rect.left, 0);
    else if (point.x >= rect.right)
        rect.OffsetRect(point.x - rect.right + 1, 0);
    if (point.y < rect.top)
        rect.OffsetRect(0, point.y - rect.top);
    else if (point.y >= rect.bottom)
        rect.OffsetRect(0, point.y - rect.bottom + 1);
}

} // namespace

// ---------------------------------------------------------------- CDragFrame

void CDragFrame::SetSurface(CWnd* surface)
{
    Erase();
    m_surface = surface;
}

void CDragFrame::Draw(const CRect& screenRect, CSize thickness)
{
    const bool drawn = !m_last.IsRectEmpty() && m_lastSize.cx > 0;
    const bool drawing = !screenRect.IsRectEmpty() && thickness.cx > 0 && thickness.cy > 0;
    if ((!drawn && !drawing) || !m_surface || !::IsWindow(m_surface->GetSafeHwnd())) {
        m_last = drawing ? screenRect : CRect(0, 0, 0, 0);
        m_lastSize = drawing ? thickness : CSize(0, 0);
        return;
    }
    if (drawn && drawing && screenRect == m_last && thickness == m_lastSize)
        return;
    CClientDC dc(m_surface);
    CRect now = screenRect, before = m_last;
    m_surface->ScreenToClient(&now);
    m_surface->ScreenToClient(&before);
    dc.DrawDragRect(drawing ? &now : nullptr, thickness, drawn ? &before : nullptr, m_lastSize);
    m_last = drawing ? screenRect : CRect(0, 0, 0, 0);
    m_lastSize = drawing ? thickness : CSize(0, 0);
}

// ---------------------------------------------------------------- CDockContext

CDockContext::CDockContext(CControlBar* bar) : m_pBar(bar)
{
    if (bar)
        m_pDockSite = bar->m_pDockSite;
}

void CDockContext::InitLoop()
{
    m_dwOverDockStyle = 0;
    m_bForceFrame = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    m_bDragging = true;
    m_pDockSite = m_pBar->m_pDockSite;
    m_frame.SetSurface(m_pDockSite);
}

void CDockContext::StartDrag(CPoint point)
{
    if (!m_pBar || !m_pBar->GetSafeHwnd() || !m_pBar->m_pDockSite)
        return;
    InitLoop();
    m_dwStyle = m_pBar->m_dwStyle;
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_ptLast = point;
    // The four shapes the bar can take; the bar is put back in the shape it had.
    const bool horizontal = m_pBar->IsHorizontal() != FALSE;
    const CSize horz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
    const CSize vert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
    const CSize floatHorz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    const CSize floatVert = m_pBar->CalcDynamicLayout(0, LM_MRUWIDTH);
    m_pBar->CalcDynamicLayout(0, horizontal ? LM_HORZ : 0);
    m_rectDragHorz = CRect(rect.TopLeft(), horz);
    m_rectDragVert = CRect(rect.TopLeft(), vert);
    m_rectFrameDragHorz = CRect(rect.TopLeft(), floatHorz);
    m_rectFrameDragVert = CRect(rect.TopLeft(), floatVert);
    for (CRect* frame : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) {
        RECT r = *frame;
        ::AdjustWindowRectEx(&r, WS_THICKFRAME | WS_CAPTION, FALSE, WS_EX_TOOLWINDOW);
        *frame = r;
        frame->DeflateRect(2, 2);
    }
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        AdjustToContain(*r, point);
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    Move(point);
    Track();
}

CRect CDockContext::CurrentRect() const
{
    if (m_dwOverDockStyle & CBRS_ORIENT_HORZ)
        return m_rectDragHorz;
    if (m_dwOverDockStyle & CBRS_ORIENT_VERT)
        return m_rectDragVert;
    return (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ) ? m_rectFrameDragVert
                                                                              : m_rectFrameDragHorz;
}

void CDockContext::DrawFocusRect(bool removeRect)
{
    if (removeRect) {
        m_frame.Erase();
        return;
    }
    const int frame = GetSystemMetrics(SM_CXFRAME) - 1;
    const CSize thickness = IsOverDockSide() ? CSize(1, 1) : CSize(frame > 0 ? frame : 1, frame > 0 ? frame : 1);
    m_frame.Draw(CurrentRect(), thickness);
}

void CDockContext::Move(CPoint point)
{
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        r->OffsetRect(dx, dy);
    m_ptLast = point;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

CDockBar* CDockContext::GetDockBar(DWORD style) const
{
    if (!m_pDockSite)
        return nullptr;
    for (UINT id : kSideDockBars) {
        auto* dockBar = dynamic_cast<CDockBar*>(m_pDockSite->GetControlBar(id));
        if (!dockBar || !(dockBar->m_dwStyle & style & CBRS_ALIGN_ANY))
            continue;
        const bool horizontalSide = (dockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        CRect side;
        dockBar->GetWindowRect(&side);
        // An empty side still takes a bar that touches the frame's edge there.
        if (side.Width() == 0)
            side.right++;
        if (side.Height() == 0)
            side.bottom++;
        CRect overlap;
        if (overlap.IntersectRect(&side, horizontalSide ? &m_rectDragHorz : &m_rectDragVert))
            return dockBar;
    }
    return nullptr;
}

DWORD CDockContext::CanDock()
{
    const DWORD allowed = m_pBar ? m_pBar->m_dwDockStyle : 0;
    for (DWORD orientation : {DWORD(CBRS_ORIENT_HORZ), DWORD(CBRS_ORIENT_VERT)})
        if (CDockBar* dockBar = GetDockBar(allowed & orientation))
            return dockBar->m_dwStyle & CBRS_ALIGN_ANY;
    return 0;
}

void CDockContext::OnKey(UINT key, bool down)
{
    if (key == VK_ESCAPE && down) {
        CancelLoop();
        return;
    }
    if (key == VK_CONTROL && m_bForceFrame != down) {
        m_bForceFrame = down;
        Move(m_ptLast);
    }
}

void CDockContext::CancelDrag()
{
    DrawFocusRect(true);
    m_bDragging = false;
    if (m_pBar && ::GetCapture() == m_pBar->GetSafeHwnd())
        ::ReleaseCapture();
}

void CDockContext::CancelLoop()
{
    CancelDrag();
}

void CDockContext::EndDrag()
{
    CancelDrag();
    if (!m_pBar || !m_pDockSite)
        return;
    if (m_dwOverDockStyle) {
        CDockBar* dockBar = GetDockBar(m_dwOverDockStyle);
        if (!dockBar)
            return;
        CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
        const UINT id = UINT(dockBar->GetDlgCtrlID());
        if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
            m_uMRUDockID = id;
            m_rectMRUDockPos = rect;
            dockBar->ScreenToClient(&m_rectMRUDockPos);
        }
        m_pDockSite->DockControlBar(m_pBar, id, &rect);
        m_pDockSite->RecalcLayout();
        return;
    }
    const bool vertical = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ);
    const CRect frame = vertical ? m_rectFrameDragVert : m_rectFrameDragHorz;
    m_dwMRUFloatStyle = (vertical ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) | (m_dwStyle & CBRS_FLOAT_MULTI);
    m_ptMRUFloatPos = frame.TopLeft();
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

bool CDockContext::Track()
{
    const HWND bar = m_pBar->GetSafeHwnd();
    ::SetCapture(bar);
    while (m_bDragging) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            CancelLoop();
            return false;
        }
        if (::GetCapture() != bar) {
            CancelLoop();
            return false;
        }
        switch (msg.message) {
        case WM_LBUTTONUP: {
            POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
            ::ClientToScreen(msg.hwnd, &at);
            Move(at);
            EndDrag();
            return true;
        }
        case WM_MOUSEMOVE: {
            POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
            ::ClientToScreen(msg.hwnd, &at);
            Move(at);
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            OnKey(UINT(msg.wParam), msg.message == WM_KEYDOWN);
            break;
        case WM_RBUTTONDOWN:
            CancelLoop();
            return false;
        default:
            ::DispatchMessageW(&msg);
            break;
        }
    }
    CancelDrag();
    return false;
}
