/*
 * Extends the platform's status bar with extras for its panes. Three things have to stay in step:
 * the base class's pane records, the array of MPaneInfo under the same indexes, and the control
 * windows laid over the panes. SetupPanes comes before CreateProgressPane, which needs the third
 * pane to exist. Changes of size, width or stretching end in UpdatePanes, which works out the pane
 * edges and then moves the controls. Texts marked as waiting are sent from there or, at the
 * latest, when the bar paints.
 */
#include "ui/mainframe/bars/MStatusBar.h"

#include "platform/win/gdi/RasterDC.h"
#include "platform/win/window/Window.h"

IMPLEMENT_DYNCREATE(MStatusBar, CStatusBar)

BEGIN_MESSAGE_MAP(MStatusBar, CStatusBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
END_MESSAGE_MAP()

MStatusBar::MPaneInfo::MPaneInfo() = default;

MStatusBar::MPaneInfo::~MPaneInfo()
{
    // A pane without an image holds null, which delete accepts. A list given to a pane must come
    // from new and must not be deleted elsewhere.
    delete m_imageList;
}

MStatusBar::MStatusBar() = default;

MStatusBar::~MStatusBar()
{
    // The window goes first, while its messages still reach this class.
    DestroyWindow();
    DeletePaneInfos();
}

void MStatusBar::DeletePaneInfos()
{
    // The array holds plain pointers and does not delete the objects itself. Slots that SetAtGrow
    // left null do no harm here.
    for (INT_PTR i = 0; i < m_paneInfos.GetSize(); ++i)
        delete m_paneInfos[i];
    m_paneInfos.RemoveAll();
}

MStatusBar::MPaneInfo* MStatusBar::GetPaneExtra(int index) const
{
    if (index < 0 || index >= m_paneInfos.GetSize())
        return nullptr;
    // The cast holds because SetupPanes and CreateProgressPane put nothing but MPaneInfo objects
    // into the array.
    return static_cast<MPaneInfo*>(m_paneInfos[index]);
}

BOOL MStatusBar::SetupPanes()
{
    DeletePaneInfos();
    for (int i = 0; i < 3; ++i)
        m_paneInfos.Add(new MPaneInfo);
    // For id 0, the separator, SetIndicators loads no text from the resources. SetPaneInfo can
    // give the panes ids of their own later.
    static const UINT ids[] = {0, 0, 0};
    return SetIndicators(ids, 3);
}

BOOL MStatusBar::CreateProgressPane()
{
    if (!m_hWnd || GetCount() <= kProgressPane)
        return FALSE;
    MPaneInfo* info = GetPaneExtra(kProgressPane);
    if (!info) {
        info = new MPaneInfo;
        // The array grows when the index lies past its end; new slots before it stay null, and
        // GetPaneExtra hands that null on.
        m_paneInfos.SetAtGrow(kProgressPane, info);
    }
    // PlaceControls skips panes without this bit. SetPaneInfo replaces the whole style, so a later
    // call for this pane has to carry the bit too, or the control no longer follows the layout.
    GetPanePtr(kProgressPane)->nStyle |= kControlPane;
    info->m_roomForPercentage = false;
    SetPaneTextNow(kProgressPane, L"");
    // One pixel is enough to create the window; UpdatePanes below gives the control its real
    // place.
    info->m_controlRect = RECT{0, 0, 1, 1};
    // A second call makes a fresh control rather than losing the first one's window.
    if (info->m_progress.m_hWnd)
        info->m_progress.DestroyWindow();
    if (!info->m_progress.Create(WS_CHILD | WS_VISIBLE, info->m_controlRect, this, UINT(kProgressPane)))
        return FALSE;
    info->m_progress.SetPos(0);
    info->m_progress.SetRange(0, 100);
    UpdatePanes(TRUE, FALSE);
    return TRUE;
}

void MStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    AFX_STATUSPANE* pane = GetPanePtr(index);
    pane->nID = id;
    bool newLayout = false;
    if (pane->nStyle != style) {
        // The exclusive or leaves the bits that differ. Switching SBPS_STRETCH changes how free
        // width is shared and needs a layout; switching SBPS_DISABLED alone leaves the widths as
        // they are, so sending the text again is enough.
        if ((pane->nStyle ^ style) & SBPS_STRETCH) {
            newLayout = true;
            pane->nStyle = style;
        } else {
            // The text itself is the same as before, and MFC's SetPaneText skips an equal text
            // unless the pane carries this mark. Without it the new style would not reach the
            // control.
            pane->nFlags |= SBPF_UPDATE;
            pane->nStyle = style;
            const CString text = pane->strText;
            SetPaneTextNow(index, text);
        }
    }
    if (pane->cxText != width) {
        pane->cxText = width;
        newLayout = true;
    }
    // Collected up to here so that a stretch bit and a width changed together cost one layout.
    if (newLayout)
        UpdatePanes(TRUE, FALSE);
}

BOOL MStatusBar::SetPaneTextNow(int index, LPCWSTR text)
{
    if (!m_hWnd)
        return FALSE;
    CStatusBar::SetPaneText(index, text, TRUE);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    return TRUE;
}

bool MStatusBar::SendWaitingTexts()
{
    bool sent = false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetPanePtr(i)->nFlags & SBPF_UPDATE) {
            SendPaneText(i);
            sent = true;
        }
    return sent;
}

void MStatusBar::UpdatePanes(BOOL updateRects, BOOL updateTexts)
{
    if (!m_hWnd)
        return;
    if (updateRects) {
        // The pane edges must be worked out first, because PlaceControls reads them through
        // GetItemRect.
        UpdateAllPanes(TRUE, FALSE);
        PlaceControls();
    }
    if (updateTexts && SendWaitingTexts())
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void MStatusBar::PlaceControls()
{
    // The control leaves room for "100" so that a percentage drawn in front of it fits.
    const int percentWidth = GetTextWidth(L"100");
    for (int i = 0; i < GetCount(); ++i) {
        const UINT style = GetPaneStyle(i);
        MPaneInfo* info = GetPaneExtra(i);
        if (!(style & kControlPane) || !info || !info->m_progress.m_hWnd)
            continue;
        CRect r;
        GetItemRect(i, &r);
        info->m_controlRect = r;
        // A pane without room leaves the control's window where it was; only the noted rectangle
        // becomes empty.
        if (r.IsRectEmpty())
            continue;
        if (!(style & SBPS_NOBORDERS))
            GetPaneInnerRect(i, r);
        // With an inner rectangle from 200 to 300 and a text width of 20, the control runs from
        // 220 to 300.
        if (info->m_roomForPercentage)
            r.left += percentWidth;
        info->m_controlRect = r;
        info->m_progress.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                                      SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    }
}

bool MStatusBar::GetPaneInnerRect(int index, CRect& rect) const
{
    const UINT style = GetPaneStyle(index);
    GetItemRect(index, &rect);
    if (rect.IsRectEmpty())
        return false;
    if (!(style & SBPS_NOBORDERS)) {
        // The first value is the width of the horizontal border, the third the gap between panes.
        // With both at 2, a pane from 100, 0 to 200, 20 shrinks to 102, 3 to 198, 16.
        int borders[3] = {0, 0, 0};
        SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        rect.left += borders[2];
        rect.right -= borders[2];
        rect.top += borders[0] + 1;
        rect.bottom -= borders[0] + 2;
    }
    return true;
}

INT_PTR MStatusBar::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    if (!m_hWnd)
        return -1;
    HWND child = ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    if (child && child != m_hWnd) {
        // The control was created with its pane index as its id, so the id leads back to the pane.
        // With three panes the progress control answers 2 + 3 = 5, clear of the pane answers 0 to
        // 2.
        const int index = ::GetDlgCtrlID(child);
        if (info) {
            const MPaneInfo* pane = GetPaneExtra(index);
            info->hwnd = m_hWnd;
            info->uId = reinterpret_cast<UINT_PTR>(child);
            info->uFlags = (info->uFlags | TTF_IDISHWND) & ~UINT(TTF_CENTERTIP);
            info->lpszText = pane ? const_cast<LPWSTR>(pane->m_text.GetString()) : nullptr;
        }
        return index + GetCount();
    }
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (!r.PtInRect(point))
            continue;
        if (info) {
            const MPaneInfo* pane = GetPaneExtra(i);
            info->hwnd = m_hWnd;
            info->uId = UINT_PTR(i);
            info->rect = r;
            info->lpszText = pane ? const_cast<LPWSTR>(pane->m_text.GetString()) : nullptr;
        }
        return i;
    }
    return -1;
}

void MStatusBar::OnPaint()
{
    // The texts go to the control now; this paint shows them, no second redraw.
    SendWaitingTexts();
    CPaintDC dc(this);
    // The control draws into the device context already begun here, as it is passed in wParam. The
    // images follow afterwards so that they lie on top of the pane background.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    for (int i = 0; i < GetCount(); ++i) {
        const MPaneInfo* info = GetPaneExtra(i);
        if (!info || !info->m_imageList || (GetPaneStyle(i) & SBPS_DISABLED))
            continue;
        CRect r;
        if (GetPaneInnerRect(i, r))
            info->m_imageList->Draw(&dc, 0, r.TopLeft(), ILD_TRANSPARENT);
    }
}

void MStatusBar::OnSize(UINT type, int cx, int cy)
{
    CStatusBar::OnSize(type, cx, cy);
    // A size message can arrive before any pane exists; there is nothing to lay out then.
    if (GetCount() > 0)
        UpdatePanes(TRUE, TRUE);
}

void MStatusBar::OnLButtonDblClk(UINT, CPoint point)
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (!r.PtInRect(point))
            continue;
        // The parent is told the pane's id, not its index, so panes need different ids to be told
        // apart.
        if (HWND parent = ::GetParent(m_hWnd))
            ::SendMessageW(parent, WM_STATUS_PANE_DBLCLK, WPARAM(GetItemID(i)), 0);
        return;
    }
}

LRESULT MStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM)
{
    // The control handles the message first; the height is then noted for GetMinHeight.
    const LRESULT result = Default();
    m_minHeight = int(wParam);
    return result;
}
