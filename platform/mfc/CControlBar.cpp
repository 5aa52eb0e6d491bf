/*
 * Docks, floats, lays out, saves and restores the bars of a frame window, and runs its status bar.
 * A frame keeps a flat list of its bars, owns one dock bar per enabled side, and owns small popup
 * frames, each with a dock bar inside, for floating bars. A dock bar holds rows of plain pointers
 * to bars it does not own. A move goes through CDockBar::Attach, which unlinks the bar from its
 * old dock bar, then into a row, and ends with RecalcLayout on the frames concerned. Since bars
 * and their holders point at each other, the destructors of CControlBar and CDockBar clear the
 * links held on the other side.
 */
#include "platform/mfc/CControlBar.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/Dialog.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// The order matters twice. DockControlBar without an id takes the first permitted side in this
// order, and LayoutDockBars places the sides in it, so top and bottom get the full width and left
// and right fit between them.
constexpr UINT kSideDockBars[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};

// Gives 0 for any other id, such as AFX_IDW_DOCKBAR_FLOAT, so a mask test against the result fails
// and the id counts as no side.
DWORD SideOfDockBar(UINT id)
{
    switch (id) {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    default:
        return 0;
    }
}

// The rectangle of a window in its parent's client coordinates.
CRect RectInParent(const CWnd& wnd)
{
    CRect r;
    wnd.GetWindowRect(&r);
    // A window without a parent keeps its screen coordinates.
    if (CWnd* parent = wnd.GetParent())
        parent->ScreenToClient(&r);
    return r;
}

} // namespace

// ---------------------------------------------------------------- CControlBar

CControlBar::~CControlBar()
{
    // The bar owns its dock context. The dock bar and the frame hold only plain pointers to this
    // bar, so both must forget it here, or the next layout or lookup would walk into a destroyed
    // object.
    delete m_pDockContext;
    if (m_pDockBar)
        m_pDockBar->Remove(this);
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

BOOL CControlBar::CreateBar(LPCWSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                            DWORD windowStyleExtra)
{
    // The low word and the gripper bit are the bar's own style, not the window's. Bars clip
    // their siblings, as the view does, so the frame's children never paint over each other.
    m_dwStyle = style & CBRS_ALL;
    const DWORD windowStyle = (style & ~DWORD(CBRS_ALL)) | windowStyleExtra | WS_CHILD | WS_CLIPSIBLINGS;
    if (!CWnd::Create(className, nullptr, windowStyle, rect, parent, id))
        return FALSE;
    // The parent may be the frame itself or a window inside one, such as a dock bar; either way
    // the bar is listed with a frame.
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame && parent)
        frame = parent->GetParentFrame();
    // Inside a floating frame the bar is listed with the main frame, which the floating dock bar
    // knows as m_pDockSite. This also puts floating dock bars themselves in the main frame's list,
    // from which GetDockState saves them.
    if (auto* mini = dynamic_cast<CMiniDockFrameWnd*>(frame))
        frame = mini->m_wndDockBar.m_pDockSite;
    if (frame)
        frame->AddControlBar(this);
    return TRUE;
}

LRESULT CControlBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
    // A nonzero result means the window class has erased the background already. Otherwise the bar
    // is filled with the button face colour, and TRUE tells Windows that nothing is left to erase.
    if (message != WM_ERASEBKGND || result || !wParam)
        return result;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
}

BOOL CControlBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->m_bFloating;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CRect r;
    if (m_hWnd)
        GetWindowRect(&r);
    CSize size(r.Width(), r.Height());
    // Stretching raises the length, not the thickness, to at least kStretchedLength. That is a
    // marker more than a size: CDockBar::Layout cuts such a length down to the room left in the
    // row.
    if (stretch)
        (horizontal ? size.cx : size.cy) = std::max<int>(horizontal ? size.cx : size.cy, kStretchedLength);
    return size;
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL horizontal) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += 1;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += 1;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= 1;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= 1;
    // The extra borders apply to the two ends of the bar only: left and right when it lies flat,
    // top and bottom when it stands. The one-pixel border lines above are taken off on whichever
    // edges the style names.
    if (horizontal) {
        rect.left += m_cxLeftBorder;
        rect.right -= m_cxRightBorder;
    } else {
        rect.top += m_cyTopBorder;
        rect.bottom -= m_cyBottomBorder;
    }
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // A floating bar answers with the small frame around it, a docked or free one with the main
    // frame. ShowControlBar relies on this to lay out the right frame.
    if (m_pDockBar && m_pDockBar->m_bFloating)
        return m_pDockBar->GetParentFrame();
    return m_pDockSite;
}

void CControlBar::GetBarInfo(CControlBarInfo* info) const
{
    if (!info)
        return;
    info->m_pBar = const_cast<CControlBar*>(this);
    info->m_nBarID = m_hWnd ? UINT(GetDlgCtrlID()) : 0;
    info->m_bVisible = IsVisible();
    info->m_bFloating = IsFloating();
    info->m_bHorz = IsHorizontal();
    info->m_bDockBar = IsDockBar();
    info->m_nMRUWidth = m_nMRUWidth;
    info->m_uMRUDockID = m_uMRUDockID;
    info->m_dwMRUFloatStyle = m_dwStyle & CBRS_ALIGN_ANY;
    if (m_hWnd) {
        const CRect r = RectInParent(*this);
        info->m_pointPos = CPoint(r.left, r.top);
    }
}

// Restores visibility and the remembered width and dock bar, but no position: the place in a row
// comes from the dock bar's own SetBarInfo. A stored dock id of 0 leaves the current one alone.
void CControlBar::SetBarInfo(const CControlBarInfo* info, CFrameWnd*)
{
    if (!info || !m_hWnd)
        return;
    m_nMRUWidth = info->m_nMRUWidth;
    if (info->m_uMRUDockID)
        m_uMRUDockID = info->m_uMRUDockID;
    ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
}

// ---------------------------------------------------------------- CDockBar

CDockBar::~CDockBar()
{
    // The docked bars are not owned and may outlive this object. Without clearing their pointers,
    // their destructors would call Remove on a dock bar that is gone.
    for (const auto& row : m_rows)
        for (CControlBar* bar : row)
            bar->m_pDockBar = nullptr;
    m_rows.clear();
}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // No borders and an empty rectangle: the dock bar has no extent of its own until a layout
    // sizes it to the bars it holds.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    return CreateBar(nullptr, style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

void CDockBar::Remove(CControlBar* bar)
{
    for (auto row = m_rows.begin(); row != m_rows.end(); ++row) {
        auto found = std::find(row->begin(), row->end(), bar);
        if (found == row->end())
            continue;
        row->erase(found);
        // Rows are dropped as soon as they are empty, so m_rows holds no empty row;
        // CMiniDockFrameWnd::WindowProc takes front().front() on the strength of that. The erase
        // invalidates the iterator, hence the break right after.
        if (row->empty())
            m_rows.erase(row);
        break;
    }
    if (bar && bar->m_pDockBar == this)
        bar->m_pDockBar = nullptr;
}

// Links a bar to this dock bar but puts it in no row; the caller must add it to m_rows afterwards.
// The bar is first removed from the dock bar it was in, which may be this one, so a move within
// one dock bar leaves no second entry.
void CDockBar::Attach(CControlBar* bar)
{
    if (bar->m_pDockBar)
        bar->m_pDockBar->Remove(bar);
    const bool horizontal = m_bFloating ? bar->IsHorizontal() != FALSE : (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    if (!m_bFloating)
        bar->m_uMRUDockID = UINT(GetDlgCtrlID());
    // The bar takes over the side it is docked at. In a floating dock bar, which has no side, top
    // stands for a flat bar and left for an upright one, so the orientation survives the move.
    const DWORD side = m_bFloating ? (horizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT) : (m_dwStyle & CBRS_ALIGN_ANY);
    bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | side;
    bar->m_pDockBar = this;
    if (bar->m_hWnd && bar->GetParent() != this)
        SetParent(bar->m_hWnd, m_hWnd);
}

void CDockBar::Insert(CControlBar* bar, const RECT* screenRect)
{
    if (!bar)
        return;
    // Attach must run before m_rows is measured: if the bar was already here, its old row may
    // vanish and the row indexes shift.
    Attach(bar);
    const bool horizontal = m_bFloating ? bar->IsHorizontal() != FALSE : (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    size_t rowAt = m_rows.size();
    bool newRow = true;
    size_t columnAt = 0;
    if (screenRect) {
        CRect wanted(*screenRect);
        ScreenToClient(&wanted);
        // "at" is the position across the rows and picks the row; "from" is the position along the
        // row and picks the column.
        const int at = horizontal ? wanted.top : wanted.left;
        const int from = horizontal ? wanted.left : wanted.top;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            int low = 0, high = 0;
            bool any = false;
            // Hidden bars keep the place they last had (or never had one): the layout gives
            // them no room, so a rect over where they were belongs to the rows shown there.
            for (CControlBar* other : m_rows[r]) {
                if (!other->m_hWnd || !other->IsVisible())
                    continue;
                const CRect o = RectInParent(*other);
                const int a = horizontal ? o.top : o.left, b = horizontal ? o.bottom : o.right;
                low = any ? std::min(low, a) : a;
                high = any ? std::max(high, b) : b;
                any = true;
            }
            if (!any)
                continue;
            // The half-open range gives a shared edge to the later row. With flat rows at 0..26
            // and 26..52, a top of 26 or 30 joins the second row, while 60 matches none and starts
            // a new last row.
            if (at >= low && at < high) {
                rowAt = r;
                newRow = false;
                columnAt = m_rows[r].size();
                for (size_t c = 0; c < m_rows[r].size(); ++c) {
                    CControlBar* other = m_rows[r][c];
                    if (!other->m_hWnd || !other->IsVisible())
                        continue;
                    const CRect o = RectInParent(*other);
                    // The bar goes before the first visible one that starts further along. With
                    // bars starting at 0 and 200, a wanted start of 150 gives column 1, between
                    // them.
                    if ((horizontal ? o.left : o.top) > from) {
                        columnAt = c;
                        break;
                    }
                }
                break;
            }
            // Above the first visible row, or in a gap between two rows, the bar gets a new row of
            // its own in front of this one. A top of -5 with a first row at 0 gives row 0.
            if (at < low) {
                rowAt = r;
                break;
            }
        }
    }
    if (newRow)
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(rowAt), std::vector<CControlBar*>{bar});
    else
        m_rows[rowAt].insert(m_rows[rowAt].begin() + std::ptrdiff_t(columnAt), bar);
}

CSize CDockBar::CalcFixedLayout(BOOL, BOOL)
{
    // Stretched bars fill the length the frame offers; floating, or offered none, they keep
    // what they ask for.
    if (m_bFloating || m_rectLayout.IsRectEmpty())
        return Layout();
    return Layout((m_dwStyle & CBRS_ORIENT_HORZ) != 0 ? m_rectLayout.Width() : m_rectLayout.Height());
}

// Counts hidden bars too. It tells whether a floating frame is empty or holds a single bar;
// whether the frame is shown depends on GetDockedVisibleCount instead.
int CDockBar::GetDockedCount() const
{
    int count = 0;
    for (const auto& row : m_rows)
        count += int(row.size());
    return count;
}

int CDockBar::GetDockedVisibleCount() const
{
    int count = 0;
    for (const auto& row : m_rows)
        for (const CControlBar* bar : row)
            count += bar->IsVisible() ? 1 : 0;
    return count;
}

// Places the visible bars row by row and returns the total size. "along" runs down a row, and
// "across" grows by the thickest bar of each finished row, so a row of hidden bars takes no room.
// A negative length means no limit, and stretched bars then keep the extent they ask for.
CSize CDockBar::Layout(int length)
{
    // A floating dock bar stacks its rows from top to bottom even when the bars in it are upright.
    const bool horizontal = m_bFloating || (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    int across = 0, longest = 0;
    for (const auto& row : m_rows) {
        int along = 0, thickness = 0;
        for (CControlBar* bar : row) {
            if (!bar->IsVisible())
                continue;
            DWORD mode = LM_COMMIT;
            if (m_bFloating)
                mode |= LM_MRUWIDTH | (bar->IsHorizontal() ? LM_HORZ : 0);
            else
                mode |= horizontal ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK;
            CSize size = (bar->m_dwStyle & CBRS_SIZE_DYNAMIC) ? bar->CalcDynamicLayout(-1, mode)
                                                               : bar->CalcFixedLayout(FALSE, bar->IsHorizontal());
            // A stretched bar takes what is left of its row (all of it when it comes first).
            LONG& extent = horizontal ? size.cx : size.cy;
            // For example, with a length of 800 and 200 already used by earlier bars, a stretched
            // bar gets 600. If the row is already overfull it gets 0 rather than a negative size.
            if (extent >= kStretchedLength && length >= 0)
                extent = std::max(0, length - along);
            if (horizontal)
                bar->SetWindowPos(nullptr, along, across, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            else
                bar->SetWindowPos(nullptr, across, along, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            along += horizontal ? size.cx : size.cy;
            thickness = std::max<int>(thickness, horizontal ? size.cy : size.cx);
        }
        across += thickness;
        longest = std::max(longest, along);
    }
    return horizontal ? CSize(longest, across) : CSize(across, longest);
}

void CDockBar::GetBarInfo(CControlBarInfo* info) const
{
    CControlBar::GetBarInfo(info);
    if (!info)
        return;
    info->m_arrBarID.clear();
    // Rows are written as ids with a 0 before the first and after each one: rows {100, 101} and
    // {102} become 0, 100, 101, 0, 102, 0. SetBarInfo reads the same form back.
    info->m_arrBarID.push_back(0);
    for (const auto& row : m_rows) {
        for (const CControlBar* bar : row) {
            if (!bar->m_hWnd)
                continue;
            const DWORD id = DWORD(bar->GetDlgCtrlID());
            // A hidden bar keeps its place in the row and is only marked, so it returns to the
            // same spot when shown again.
            info->m_arrBarID.push_back(bar->IsVisible() ? id : id | AFX_DOCKED_HIDDEN_BAR);
        }
        info->m_arrBarID.push_back(0);
    }
    info->m_bFloating = m_bFloating;
    if (m_bFloating) {
        // A floating frame is told by where its frame stands on the screen.
        if (CFrameWnd* frame = GetParentFrame()) {
            CRect r;
            frame->GetWindowRect(&r);
            info->m_pointPos = CPoint(r.left, r.top);
        }
        info->m_bVisible = GetDockedVisibleCount() > 0;
        info->m_bHorz = m_rows.empty() || m_rows.front().empty() || m_rows.front().front()->IsHorizontal();
    }
}

void CDockBar::SetBarInfo(const CControlBarInfo* info, CFrameWnd* frame)
{
    if (!info || !frame)
        return;
    std::vector<std::vector<CControlBar*>> rows;
    std::vector<CControlBar*> row;
    for (DWORD entry : info->m_arrBarID) {
        if (entry == 0) {
            if (!row.empty())
                rows.push_back(std::move(row));
            // Moving from a vector leaves its contents unspecified, so it is cleared before it
            // collects the next row. Leading or doubled zeros find an empty row here and add
            // nothing.
            row.clear();
            continue;
        }
        // The mask keeps the id and drops the hidden mark; visibility is restored from the bar's
        // own info.
        CControlBar* bar = frame->GetControlBar(UINT(entry & 0xFFFFu));
        // Ids the frame doesn't know, dock bars and repeats within a row are skipped. A repeat in
        // a later row is settled by Attach below, which takes the bar out of the earlier row, so
        // the last mention wins.
        if (!bar || bar->IsDockBar() || std::find(row.begin(), row.end(), bar) != row.end())
            continue;
        row.push_back(bar);
    }
    if (!row.empty())
        rows.push_back(std::move(row));
    for (auto& r : rows) {
        for (CControlBar* bar : r)
            Attach(bar);
        // Added after its bars are attached, since Attach may erase rows from m_rows. Restored
        // rows come after whatever rows are still here.
        m_rows.push_back(std::move(r));
    }
}

// ---------------------------------------------------------------- CDialogBar

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    m_sizeDefault = CSize(0, 0);
    HINSTANCE instance = AfxFindResourceHandle(MAKEINTRESOURCEW(templateId), RT_DIALOG);
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    const void* bytes = found ? ::LockResource(::LoadResource(instance, found)) : nullptr;
    hvn::win::DialogTemplateInfo info;
    // A damaged template gives an empty bar, as a missing one does.
    if (bytes && hvn::win::ParseDialogTemplate(bytes, ::SizeofResource(instance, found), info)) {
        // Template sizes are in dialog units: a quarter of the base width across and an eighth of
        // the base height down. With a base of 8 by 16, a template of 100 by 50 becomes 200 by 100
        // pixels.
        const LONG base = ::GetDialogBaseUnits();
        m_sizeDefault = CSize(::MulDiv(info.cx, LOWORD(base), 4), ::MulDiv(info.cy, HIWORD(base), 8));
    }
    return CreateBar(nullptr, style | WS_VISIBLE, CRect(CPoint(0, 0), m_sizeDefault), parent, id);
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    if (!stretch)
        return m_sizeDefault;
    return horizontal ? CSize(kStretchedLength, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, kStretchedLength);
}

// ---------------------------------------------------------------- CMiniDockFrameWnd

CMiniDockFrameWnd::~CMiniDockFrameWnd()
{
    // This body runs before the members are destroyed, so m_wndDockBar is still alive and its
    // window goes before the frame that contains it.
    m_wndDockBar.DestroyWindow();
    DestroyWindow();
}

BOOL CMiniDockFrameWnd::Create(CFrameWnd* owner, CPoint point, bool horizontal)
{
    if (!owner)
        return FALSE;
    // One pixel by one is a placeholder; RecalcLayout works out the real size once there are bars
    // inside. The popup is owned by the main frame's window, so it stays above it.
    if (!CreateEx(WS_EX_TOOLWINDOW, nullptr, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, point.x, point.y, 1, 1,
                  owner->m_hWnd, nullptr))
        return FALSE;
    // Must be set before the dock bar is created: CreateBar reads it to find the main frame, and
    // with no site the dock bar would be listed nowhere and left out of the saved state.
    m_wndDockBar.m_pDockSite = owner;
    if (!m_wndDockBar.Create(this, horizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_FLOAT)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Dragging the caption of a frame with one bar drags the bar itself, so it can be docked
    // again. Returning 0 keeps Windows from starting its own move loop. With several bars, the
    // frame moves as an ordinary window.
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION && m_wndDockBar.GetDockedCount() == 1) {
        CControlBar* bar = m_wndDockBar.m_rows.front().front();
        if (bar && bar->m_pDockContext) {
            // This message carries screen coordinates, which can be negative on a monitor left of
            // or above the main one; these macros keep the sign.
            bar->m_pDockContext->StartDrag(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        }
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd || !m_wndDockBar.m_hWnd)
        return;
    const CSize inside = m_wndDockBar.Layout();
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, inside.cx, inside.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // The caption and edges are measured as window size less client size, then added to the size
    // of the contents. If the window is 116 wide and its client area 100, contents of 250 need a
    // window of 266.
    const int frameX = window.Width() - client.Width(), frameY = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, inside.cx + frameX, inside.cy + frameY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A frame that holds one bar is captioned with the bar's name.
    if (m_wndDockBar.GetDockedCount() == 1) {
        for (const auto& row : m_wndDockBar.m_rows) {
            if (row.empty() || !row.front()->GetSafeHwnd())
                continue;
            CString name, caption;
            row.front()->GetWindowText(name);
            GetWindowText(caption);
            if (name != caption)
                SetWindowText(name);
        }
    }
    // A frame whose bars are all hidden or gone is hidden, not destroyed;
    // DestroyEmptyFloatingFrames removes the empty ones. SW_SHOWNA shows it without taking the
    // activation from the main window.
    const bool show = m_wndDockBar.GetDockedVisibleCount() > 0;
    if (show != (IsWindowVisible() != FALSE))
        ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// ---------------------------------------------------------------- docking in the frame

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    for (UINT id : kSideDockBars) {
        const DWORD side = SideOfDockBar(id);
        // Sides that already exist are skipped, so a second call adds just the missing ones and
        // leaves docked bars where they are.
        if (!(dockStyle & side) || FindDockBar(id))
            continue;
        auto* bar = new CDockBar(FALSE);
        bar->m_pDockSite = this;
        if (!bar->Create(this, side, id)) {
            delete bar;
            continue;
        }
        m_dockBars.emplace_back(bar);
    }
    RecalcLayout();
}

void CFrameWnd::RemoveDockBar(UINT id)
{
    for (auto it = m_dockBars.begin(); it != m_dockBars.end(); ++it) {
        if (!(*it)->m_hWnd || UINT((*it)->GetDlgCtrlID()) != id)
            continue;
        // Ownership is taken out of the list first, so the dock bar can't be found while its
        // window is being destroyed. The object itself is deleted on return, which also clears the
        // links of bars still docked in it.
        std::unique_ptr<CDockBar> bar = std::move(*it);
        m_dockBars.erase(it);
        RemoveControlBar(bar.get());
        bar->DestroyWindow();
        return;
    }
}

// Takes ownership: the dock bar must come from new, and the caller must not delete it.
void CFrameWnd::AdoptDockBar(CDockBar* bar)
{
    if (!bar)
        return;
    bar->m_pDockSite = this;
    AddControlBar(bar);
    m_dockBars.emplace_back(bar);
}

CDockBar* CFrameWnd::FindDockBar(UINT id) const
{
    for (const auto& bar : m_dockBars)
        if (bar->m_hWnd && UINT(bar->GetDlgCtrlID()) == id)
            return bar.get();
    return nullptr;
}

// With an id of 0, the first existing side that the bar's dock style permits is used. An id given
// explicitly isn't checked against that style. If no dock bar is found, the bar stays where it is.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect)
{
    if (!bar || bar->IsDockBar())
        return;
    CDockBar* target = dockBarId ? FindDockBar(dockBarId) : nullptr;
    if (!dockBarId) {
        for (UINT id : kSideDockBars)
            if ((bar->m_dwDockStyle & SideOfDockBar(id)) && (target = FindDockBar(id)) != nullptr)
                break;
    }
    if (!target)
        return;
    CDockBar* previous = bar->m_pDockBar;
    target->Insert(bar, rect);
    // The frame the bar has left must shrink, or hide if this was its last visible bar. Insert has
    // only unlinked the bar, so "previous" still points to a live dock bar.
    if (previous && previous != target && previous->m_bFloating)
        if (CFrameWnd* frame = previous->GetParentFrame())
            frame->RecalcLayout();
    RecalcLayout();
}

// The returned dock bar is a member of the new frame, which m_floatingFrames owns, so the pointer
// is good for as long as that frame exists. The list holds pointers to frames, so its growth
// doesn't move them.
CDockBar* CFrameWnd::NewFloatingFrame(CPoint point, bool horizontal)
{
    auto frame = std::make_unique<CMiniDockFrameWnd>();
    if (!frame->Create(this, point, horizontal))
        return nullptr;
    CDockBar* dockBar = &frame->m_wndDockBar;
    m_floatingFrames.push_back(std::move(frame));
    return dockBar;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style)
{
    if (!bar || bar->IsDockBar())
        return;
    // Flat unless the style names upright sides alone; a style of 0 therefore floats the bar flat.
    const bool horizontal = !(style & CBRS_ORIENT_VERT) || (style & CBRS_ORIENT_HORZ);
    CDockBar* previous = bar->m_pDockBar;
    CDockBar* dockBar = nullptr;
    // A bar alone in its floating frame moves with the frame.
    if (previous && previous->m_bFloating && previous->GetDockedCount() == 1)
        dockBar = previous;
    else
        dockBar = NewFloatingFrame(point, horizontal);
    if (!dockBar)
        return;
    // Set before Insert, because Attach asks a bar entering a floating dock bar for its
    // orientation and chooses the side from the answer.
    bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | (horizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    if (dockBar != previous)
        dockBar->Insert(bar, nullptr);
    bar->m_dwStyle = (bar->m_dwStyle & ~DWORD(CBRS_ALIGN_ANY)) | (horizontal ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    CFrameWnd* frame = dockBar->GetParentFrame();
    if (frame) {
        frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout();
    }
    if (previous && previous != dockBar)
        if (CFrameWnd* old = previous->m_bFloating ? previous->GetParentFrame() : nullptr)
            old->RecalcLayout();
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // A floating frame is laid out at once even when "delay" is set; the delay holds back only the
    // main frame's layout.
    if (bar->IsFloating())
        if (CFrameWnd* frame = bar->GetDockingFrame())
            frame->RecalcLayout();
    if (!delay)
        RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || UINT(bar->GetDlgCtrlID()) != id)
            continue;
        // Every floating dock bar is created with the same id, so an id can't tell them apart.
        // SetDockState makes new frames for them instead of looking them up.
        if (bar->IsDockBar() && static_cast<CDockBar*>(bar)->m_bFloating)
            continue;
        return bar;
    }
    return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // Adding a bar twice does nothing. The list order is kept, and it decides which of several
    // bottom bars lies lowest in LayoutDockBars.
    if (bar && std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end()) {
        m_listControlBars.push_back(bar);
        bar->m_pDockSite = this;
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                            m_listControlBars.end());
    // The link is cleared only if it points here, so a bar that has since gone to another frame
    // keeps its new site.
    if (bar && bar->m_pDockSite == this)
        bar->m_pDockSite = nullptr;
}

std::vector<CFrameWnd*> CFrameWnd::GetFloatingFrames() const
{
    std::vector<CFrameWnd*> frames;
    for (const auto& frame : m_floatingFrames)
        frames.push_back(frame.get());
    return frames;
}

void CFrameWnd::GetDockState(CDockState& state) const
{
    state.Clear();
    // The list holds side dock bars and floating ones besides the plain bars, so one pass records
    // both the state of each bar and the rows it stands in.
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd)
            continue;
        auto* info = new CControlBarInfo;
        bar->GetBarInfo(info);
        state.m_arrBarInfo.push_back(info);
    }
}

void CFrameWnd::DestroyEmptyFloatingFrames()
{
    for (auto frame = m_floatingFrames.begin(); frame != m_floatingFrames.end();) {
        // Erasing the entry deletes the frame and its window; erase returns the next iterator, so
        // the loop advances by hand only when the frame stays.
        if ((*frame)->m_wndDockBar.GetDockedCount() == 0)
            frame = m_floatingFrames.erase(frame);
        else
            ++frame;
    }
}

// Each saved floating dock bar gets a fresh frame, and the dock bars then pull their bars over
// from wherever they are now. Frames left without bars go, whether old ones that were emptied or
// new ones whose ids matched nothing.
void CFrameWnd::SetDockState(const CDockState& state)
{
    std::vector<std::pair<const CControlBarInfo*, CControlBar*>> targets;
    for (const CControlBarInfo* info : state.m_arrBarInfo) {
        if (!info)
            continue;
        if (info->m_bDockBar && info->m_bFloating) {
            CPoint at = info->m_pointPos;
            state.ScalePoint(at);
            if (CDockBar* dockBar = NewFloatingFrame(at, info->m_bHorz != FALSE))
                targets.emplace_back(info, dockBar);
            continue;
        }
        if (CControlBar* bar = GetControlBar(info->m_nBarID))
            targets.emplace_back(info, bar);
    }
    // The bars' own states first, then the rows they are placed in.
    for (const auto& [info, bar] : targets)
        if (!bar->IsDockBar())
            bar->SetBarInfo(info, this);
    for (const auto& [info, bar] : targets)
        if (bar->IsDockBar())
            bar->SetBarInfo(info, this);
    DestroyEmptyFloatingFrames();
    for (const auto& frame : m_floatingFrames) {
        for (const auto& [info, bar] : targets) {
            // Compare addresses only: a target may be the dock bar of a frame just destroyed
            // above, so "bar" must not be dereferenced in this loop.
            if (bar == &frame->m_wndDockBar) {
                CPoint at = info->m_pointPos;
                state.ScalePoint(at);
                frame->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
        frame->RecalcLayout();
    }
    RecalcLayout();
}

// Each bar placed cuts its strip off the client area, and the rest is returned. From 800 by 600, a
// status bar of 20, a top side of 30 and a left side of 50 leave left 50, top 30, right 800,
// bottom 580.
RECT CFrameWnd::LayoutDockBars(RECT client)
{
    // The frame's own bottom bars (the status bar) take the bottom edge first.
    for (CControlBar* bar : m_listControlBars) {
        // Only visible bars that are direct children of the frame and lie in no dock bar count
        // here; bars in a dock bar are placed by its own Layout.
        if (bar->IsDockBar() || bar->m_pDockBar || !bar->IsVisible() || bar->GetParent() != this ||
            !(bar->m_dwStyle & CBRS_ALIGN_BOTTOM))
            continue;
        const CSize size = bar->CalcFixedLayout(TRUE, TRUE);
        client.bottom -= size.cy;
        bar->SetWindowPos(nullptr, client.left, client.bottom, client.right - client.left, size.cy,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (UINT id : kSideDockBars) {
        // The test below reads the window's own style bit, which holds even while the frame itself
        // is not yet on screen; IsWindowVisible would say no then.
        CDockBar* dockBar = FindDockBar(id);
        // A hidden side takes no room, as any hidden bar: the view spreads over it.
        if (!dockBar || !(dockBar->GetStyle() & WS_VISIBLE))
            continue;
        // CDockBar::CalcFixedLayout ignores its arguments and takes the length to fill from this
        // rectangle, so it must be set first.
        dockBar->m_rectLayout = client;
        const CSize size = dockBar->CalcFixedLayout(TRUE, (dockBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0);
        switch (id) {
        case AFX_IDW_DOCKBAR_TOP:
            dockBar->SetWindowPos(nullptr, client.left, client.top, client.right - client.left, size.cy,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            client.top += size.cy;
            break;
        case AFX_IDW_DOCKBAR_BOTTOM:
            client.bottom -= size.cy;
            dockBar->SetWindowPos(nullptr, client.left, client.bottom, client.right - client.left, size.cy,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case AFX_IDW_DOCKBAR_LEFT:
            dockBar->SetWindowPos(nullptr, client.left, client.top, size.cx, client.bottom - client.top,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            client.left += size.cx;
            break;
        default:
            client.right -= size.cx;
            dockBar->SetWindowPos(nullptr, client.right, client.top, size.cx, client.bottom - client.top,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
    }
    return client;
}

// ---------------------------------------------------------------- CStatusBar

CStatusBar::CStatusBar()
{
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar()
{
    DestroyWindow();
}

// The style must include CBRS_ALIGN_BOTTOM for LayoutDockBars to place the bar. The empty
// rectangle is enough, since the layout supplies the width and the control its own height.
BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateBar(STATUSCLASSNAMEW, style, CRect(0, 0, 0, 0), parent, id);
}

// Throws on an index out of range, and so do the pane getters and setters built on it. GetItemRect
// checks for itself and gives an empty rectangle instead.
AFX_STATUSPANE* CStatusBar::GetPanePtr(int index)
{
    if (index < 0 || size_t(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    return &m_panes[size_t(index)];
}

const AFX_STATUSPANE* CStatusBar::GetPanePtr(int index) const
{
    return const_cast<CStatusBar*>(this)->GetPanePtr(index);
}

// Replaces all panes, so earlier texts and styles are lost. It needs the window, whose font sets
// the pane widths; on bad input it returns FALSE and leaves the old panes alone.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!m_hWnd || count < 1 || !ids)
        return FALSE;
    m_panes.assign(size_t(count), AFX_STATUSPANE{});
    for (int i = 0; i < count; ++i) {
        AFX_STATUSPANE& pane = m_panes[size_t(i)];
        pane.nID = ids[i];
        if (pane.nID == 0)
            continue;
        CString text;
        if (text.LoadString(pane.nID)) {
            // Only the part before the first line feed is shown and measured: "CAP\nCaps Lock"
            // gives a pane reading "CAP".
            const int feed = text.Find(L'\n');
            if (feed >= 0)
                text = text.Left(feed);
            pane.strText = text;
            pane.cxText = GetTextWidth(text);
        }
    }
    UpdateAllPanes(TRUE, TRUE);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    const AFX_STATUSPANE* pane = GetPanePtr(index);
    id = pane->nID;
    style = pane->nStyle;
    width = pane->cxText;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    AFX_STATUSPANE* pane = GetPanePtr(index);
    pane->nID = id;
    // The XOR leaves the bits that differ, so only a changed stretch bit or width costs a new
    // division of the bar. The text is sent in any case, because the border style travels with it.
    const bool newLayout = pane->cxText != width || ((pane->nStyle ^ style) & SBPS_STRETCH) != 0;
    pane->nStyle = style;
    pane->cxText = width;
    if (newLayout)
        UpdateAllPanes(TRUE, FALSE);
    SendPaneText(index);
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return GetPanePtr(index)->nStyle;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    AFX_STATUSPANE* pane = GetPanePtr(index);
    if (pane->nStyle == style)
        return;
    const bool stretchChanged = ((pane->nStyle ^ style) & SBPS_STRETCH) != 0;
    pane->nStyle = style;
    if (stretchChanged)
        UpdateAllPanes(TRUE, FALSE);
    SendPaneText(index);
}

UINT CStatusBar::GetItemID(int index) const
{
    return GetPanePtr(index)->nID;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == id)
            return int(i);
    return -1;
}

BOOL CStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update)
{
    AFX_STATUSPANE* pane = GetPanePtr(index);
    const CString value = text ? text : L"";
    // A changed text is stored and marked. Without "update" it waits for a later call or for
    // UpdateAllPanes; an unchanged, unmarked text sends nothing, which avoids needless repainting.
    if (pane->strText != value || (pane->nFlags & SBPF_UPDATE)) {
        pane->strText = value;
        pane->nFlags |= SBPF_UPDATE;
    }
    if (update && (pane->nFlags & SBPF_UPDATE))
        SendPaneText(index);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return GetPanePtr(index)->strText;
}

void CStatusBar::SendPaneText(int index)
{
    AFX_STATUSPANE* pane = GetPanePtr(index);
    pane->nFlags &= ~UINT(SBPF_UPDATE);
    if (!m_hWnd)
        return;
    UINT type = 0;
    if (pane->nStyle & SBPS_NOBORDERS)
        type |= SBT_NOBORDERS;
    if (pane->nStyle & SBPS_POPOUT)
        type |= SBT_POPOUT;
    // The control takes the pane index from the low byte and the drawing type from the bits above
    // it, both in one parameter.
    SendMessage(SB_SETTEXTW, WPARAM(UINT(index) | type), reinterpret_cast<LPARAM>(pane->strText.GetString()));
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (m_hWnd && index >= 0 && size_t(index) < m_panes.size())
        SendMessage(SB_GETRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect));
}

void CStatusBar::UpdateAllPanes(BOOL updateRects, BOOL updateTexts)
{
    if (!m_hWnd || m_panes.empty())
        return;
    if (updateRects) {
        CRect inside;
        GetWindowRect(&inside);
        inside.OffsetRect(-inside.left, -inside.top);
        CalcInsideRect(inside, TRUE);
        int borders[3] = {0, 0, 0};
        SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        // The control reports its horizontal border, its vertical border and the gap between
        // parts, in that order.
        const int gap = borders[2];
        // Each pane below is charged one gap, but n panes have n - 1 gaps between them, so one is
        // given back here. With a width of 400, a gap of 2 and text widths of 0, 30 and 30, free
        // is 402 - 8 - 38 - 38 = 318.
        int free = inside.Width() + gap;
        int stretching = 0;
        for (const AFX_STATUSPANE& pane : m_panes) {
            free -= pane.cxText + gap + 6;
            if (pane.nStyle & SBPS_STRETCH)
                ++stretching;
        }
        std::vector<int> edges(m_panes.size());
        int right = borders[0];
        for (size_t i = 0; i < m_panes.size(); ++i) {
            right += m_panes[i].cxText + 6;
            if ((m_panes[i].nStyle & SBPS_STRETCH) && free > 0 && stretching > 0) {
                // Dividing by the panes still waiting hands out the remainder as well: 5 spare
                // pixels for two panes give 2, then 3. If nothing is spare, stretching panes keep
                // their text width.
                const int share = free / stretching;
                right += share;
                free -= share;
                --stretching;
            }
            // The control wants the right edge of each part, not its width. In the example above,
            // with no border and the first pane stretching, the edges are 324, 362 and 400.
            edges[i] = right;
            right += gap;
        }
        SendMessage(SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    }
    if (updateTexts) {
        for (size_t i = 0; i < m_panes.size(); ++i)
            if (m_panes[i].nFlags & SBPF_UPDATE)
                SendPaneText(int(i));
    }
}

int CStatusBar::GetTextWidth(LPCWSTR text) const
{
    if (!m_hWnd || !text)
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return 0;
    HGDIOBJ old = nullptr;
    // A fresh DC has the system font, so the control's own font is selected for measuring. A null
    // answer to WM_GETFONT means the control uses the system font, and nothing needs selecting.
    if (auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)))
        old = ::SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text, int(wcslen(text)), &size);
    // The old font goes back before the DC is released, so the control's font isn't left selected
    // in it.
    if (old)
        ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

// Ignores both arguments: the bar spans its parent's client width at the height the control has
// now. Without a window both are 0.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect r;
    if (m_hWnd)
        GetWindowRect(&r);
    CRect parent;
    if (CWnd* p = m_hWnd ? GetParent() : nullptr)
        p->GetClientRect(&parent);
    return CSize(parent.Width(), r.Height());
}
