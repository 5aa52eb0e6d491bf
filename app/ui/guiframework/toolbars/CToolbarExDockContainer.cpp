/*
 * Wraps a tabbed toolbar in a control bar of the frame and sizes the bar around that toolbar's
 * fixed bar. A mouse press starts a drag through the dock context made in Create; layout requests
 * then reach CalcDynamicLayout, which turns the bar through LayOut when its direction or floating
 * state no longer fits. LayOut writes the orientation, floating flag and size that later layout
 * answers are taken from. When the drag ends, CDockContextEx gives the bar back to a tab strip,
 * docks it or floats it, in that order of preference.
 */
#include "ui/guiframework/toolbars/CToolbarExDockContainer.h"

#include "platform/mfc/CWinApp.h"
#include "platform/win/window/Input.h"
#include "ui/guiframework/MGuiController.h"
#include "ui/guiframework/MGuiProfile.h"
#include "ui/guiframework/MGuiProfileRecords.h"
#include "ui/guiframework/toolbars/CToolBarEx.h"
#include "ui/guiframework/toolbars/CToolBarTabbedEx.h"

CToolbarExDockContainer::CToolbarExDockContainer() = default;

CToolbarExDockContainer::~CToolbarExDockContainer()
{
    // The inner toolbar is a child of this window, so it goes first, while its parent still
    // exists. The window is destroyed here because, once the base destructor runs, messages no
    // longer reach this class's WindowProc.
    m_inner.reset();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CToolbarExDockContainer::Create(CFrameWnd* frame, UINT id)
{
    if (!frame || !frame->GetSafeHwnd())
        return FALSE;
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_ANY | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY |
                        CBRS_SIZE_DYNAMIC;
    if (!CreateBar(nullptr, style, CRect(0, 0, 10, 10), frame, id))
        return FALSE;
    SetWindowText(L"CToolBarExDockContainer window");
    // The bar holds its context by raw pointer, so a context it already has is deleted before
    // being replaced. The new one sends the end of each drag to CDockContextEx::EndDrag.
    delete m_pDockContext;
    m_pDockContext = new CDockContextEx(this);
    m_inner = std::make_unique<CToolBarTabbedEx>();
    if (!m_inner->Create(this, kInnerId)) {
        // A non-null m_inner thus means a toolbar that was created successfully. The bar's own
        // window still exists after this failure.
        m_inner.reset();
        return FALSE;
    }
    return TRUE;
}

MGuiManaged* CToolbarExDockContainer::GetManagedGui() const
{
    // The cast gives null when there is no main window or it is not an MGuiManaged, so callers
    // must check the result.
    return m_gui ? m_gui : dynamic_cast<MGuiManaged*>(AfxGetMainWnd());
}

void CToolbarExDockContainer::LayOutHorizontal()
{
    LayOut(false);
}

void CToolbarExDockContainer::LayOutVertical()
{
    LayOut(true);
}

void CToolbarExDockContainer::LayOut(bool vertical)
{
    m_vertical = vertical;
    // CalcDynamicLayout compares this with the current state to notice that the bar was docked or
    // floated since the last layout.
    m_wasFloating = IsFloating() != FALSE;
    // All alignment bits are cleared before one is set, so a horizontal layout carries the top
    // flag and a vertical one the left flag, whichever side the bar is on.
    m_dwStyle = (m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | (vertical ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
    CToolBarEx* fixed = m_inner ? m_inner->GetFixedBar() : nullptr;
    // Orientation, floating flag and style are already updated here, but the old size stays;
    // CalcDynamicLayout reports a zero size while there is no fixed bar.
    if (!fixed)
        return;
    fixed->SetHorizontal(!vertical);
    // Measured after the fixed bar has been turned. A horizontal 100 x 24 bar becomes 107 x 24
    // when floating and kGripper wider when docked; a vertical 24 x 100 bar keeps its width and
    // grows by kGripper in height.
    const CSize size = MinimumTrackSize(*fixed);
    // The gripper takes room across a vertical bar's top, along a docked horizontal one.
    m_width = size.cx + (vertical ? 0 : 7 + (IsDocked() ? CToolBarTabbed::kGripper : 0));
    m_height = size.cy + (vertical ? CToolBarTabbed::kGripper : 0);
    m_inner->MoveWindow(0, 0, m_width, m_height, FALSE);
    m_inner->SetFloating(m_wasFloating);
    m_inner->SetVertical(vertical);
    m_inner->RecalcLayout();
}

CSize CToolbarExDockContainer::CalcDynamicLayout(int, DWORD mode)
{
    const bool floating = IsFloating() != FALSE;
    // A commit turns a horizontal bar for a vertical dock and turns a vertical bar back once it
    // floats.
    if (mode & LM_COMMIT) {
        if ((mode & LM_VERTDOCK) && !m_vertical)
            LayOutVertical();
        else if (m_vertical && floating)
            LayOutHorizontal();
        else if (floating != m_wasFloating)
            // Docked from floating (or floated) without turning: the gripper comes or goes.
            LayOut(m_vertical);
    } else {
        // Outside a commit, LM_HORZ tells which direction is being asked for, and the current
        // layout is wrong when it does not match.
        const bool wrong = m_vertical ? (mode & LM_HORZ) != 0 : (mode & LM_HORZ) == 0;
        if (wrong) {
            // Only a docked horizontal bar turns vertical here. A floating horizontal bar asked
            // for a vertical size is laid out horizontally again.
            if (m_vertical || floating)
                LayOutHorizontal();
            else
                LayOutVertical();
        } else if (floating != m_wasFloating) {
            if (m_vertical)
                LayOutVertical();
            else
                LayOutHorizontal();
        }
    }
    // LayOut moves the inner toolbar without repainting, so the frame and all children are redrawn
    // here.
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return m_inner && m_inner->GetFixedBar() ? CSize(m_width, m_height) : CSize(0, 0);
}

void CToolbarExDockContainer::OnClose()
{
    if (m_sink)
        m_sink->OnGuiRequest(L"ResetCurrentMouseMode", this);
    MGuiManaged* gui = GetManagedGui();
    MGuiProfile* profile = gui ? gui->GetProfile() : nullptr;
    MGuiProfileMode* mode = profile ? profile->FindMode(gui->GetCurrentModeName()) : nullptr;
    CString text;
    GetWindowText(text);
    if (mode) {
        // The record is found by comparing its caption with the window text, ignoring case. Only
        // the first match is changed, and without a match the profile stays as it is.
        for (const auto& record : mode->m_toolbars) {
            if (text.CompareNoCase(record->GetCaption().c_str()) == 0) {
                record->m_visible = false;
                break;
            }
        }
    }
    // Closed, the bar goes out of sight as well.
    if (m_pDockSite)
        m_pDockSite->ShowControlBar(this, FALSE, FALSE);
    else
        ShowWindow(SW_HIDE);
}

LRESULT CToolbarExDockContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        if (m_pDockContext) {
            // The message holds client coordinates, which can be negative, while StartDrag is
            // given a screen point.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(&at);
            m_pDockContext->StartDrag(at);
            return 0;
        }
        break;
    case WM_CLOSE:
        // The base class does not see the message, so closing hides the bar and leaves its window
        // alive.
        OnClose();
        return 0;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- CDockContextEx

CToolbarTabbedDockContainer* CDockContextEx::TabbedContainerAt(CPoint point)
{
    // Starts at the window under the point and climbs through its parents. The permanent lookup
    // creates no temporary wrappers and gives null for foreign handles, which the cast passes on
    // as null.
    for (HWND window = ::WindowFromPoint(point); window; window = ::GetParent(window))
        if (auto* container = dynamic_cast<CToolbarTabbedDockContainer*>(CWnd::FromHandlePermanent(window)))
            return container;
    return nullptr;
}

void CDockContextEx::DrawFocusRect(bool removeRect)
{
    // Over a strip the drag rectangle is taken away and the cursor changes, showing that a drop
    // returns the bar instead of docking it.
    if (!removeRect && TabbedContainerAt(m_ptLast)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_UPARROW));
        CDockContext::DrawFocusRect(true);
        return;
    }
    if (!removeRect)
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    CDockContext::DrawFocusRect(removeRect);
}

void CDockContextEx::EndDrag()
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    CancelDrag();
    if (!m_pBar || !m_pDockSite)
        return;
    // Tested before the dock style, so the strip wins where both would apply.
    if (CToolbarTabbedDockContainer* strip = TabbedContainerAt(m_ptLast)) {
        // The bar is given back once its own drag loop has unwound: the return destroys it.
        strip->GetTabbedToolbar().PostMessage(CToolBarTabbedEx::kReturnBarMessage, WPARAM(m_pBar->GetDlgCtrlID()), 0);
        return;
    }
    if (m_dwOverDockStyle) {
        CDockBar* dockBar = GetDockBar(m_dwOverDockStyle);
        if (dockBar) {
            CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
            const UINT id = UINT(dockBar->GetDlgCtrlID());
            // Only the standard dock bars are remembered as the last docking place. The copy is
            // taken before the shift below, so the remembered position does not include it.
            if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
                m_uMRUDockID = id;
                m_rectMRUDockPos = rect;
                dockBar->ScreenToClient(&m_rectMRUDockPos);
            }
            rect.OffsetRect(0, -15);
            m_pDockSite->DockControlBar(m_pBar, id, &rect);
            m_pDockSite->RecalcLayout();
        }
    } else {
        // Floats vertically only when the style has vertical bits and no horizontal ones; with
        // both, horizontal wins.
        const bool vertical = (m_dwStyle & CBRS_ORIENT_VERT) && !(m_dwStyle & CBRS_ORIENT_HORZ);
        const CRect frame = vertical ? m_rectFrameDragVert : m_rectFrameDragHorz;
        m_dwMRUFloatStyle = (vertical ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) | (m_dwStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = frame.TopLeft();
        m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    }
    // Reached after docking or floating, but not after a return to the strip, which has left the
    // method above.
    if (auto* container = dynamic_cast<CToolbarExDockContainer*>(m_pBar))
        if (CToolBarTabbedEx* inner = container->GetTabbedToolbar())
            if (CToolBarEx* fixed = inner->GetFixedBar())
                fixed->Suspend();
    if (CWnd* main = AfxGetMainWnd())
        if (auto* frame = dynamic_cast<CFrameWnd*>(main))
            frame->RecalcLayout();
}
