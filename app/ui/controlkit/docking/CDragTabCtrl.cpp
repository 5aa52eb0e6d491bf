/*
 * Runs a tab strip whose tabs can be dragged: along the strip to reorder pages, onto another tool
 * box to move a page, or over a frame to tear it off into a floating box. A press that turns into
 * a drag captures the mouse; each move then asks TargetAt what lies below the pointer and redraws
 * the insertion mark and drag rectangle. The release clears those traces first and then acts on
 * the target. Separately, the strip keeps each item's full title beside the control, so that
 * _AdjustTabs can shorten crowded tabs with ".." and later restore them.
 */
#include "ui/controlkit/docking/CDragTabCtrl.h"

#include <algorithm>

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"
#include "ui/controlkit/docking/CDialogBarEx.h"
#include "ui/controlkit/docking/CDockContextEx.h"
#include "ui/controlkit/docking/CDockToolBox.h"
#include "ui/guiframework/IToolsheetManager.h"

IMPLEMENT_DYNAMIC(CDragTabCtrl, CGradientTabCtrl)

namespace {

constexpr UINT kSetMinTabWidth = 0x1300 + 49;
constexpr size_t kTextBuffer = 256;

} // namespace

BEGIN_MESSAGE_MAP(CDragTabCtrl, CGradientTabCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SIZE()
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

CDragTabCtrl::CDragTabCtrl() = default;

// The tool tip has a window only after _AdjustTabs has run, so both the object and its handle are
// tested.
CDragTabCtrl::~CDragTabCtrl()
{
    if (m_tool_tips && m_tool_tips->m_hWnd)
        m_tool_tips->DestroyWindow();
}

// A scroll bar control puts its handle in lParam, while a window's own bar sends 0 there. The
// latter stays with the base class, as does the message when the strip has no parent.
LRESULT CDragTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The box scrolls a page taller than itself with a bar that lives among the pages.
    if (message == WM_VSCROLL && lParam)
        if (HWND parent = ::GetParent(m_hWnd))
            return ::SendMessageW(parent, message, wParam, lParam);
    return CGradientTabCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- items and titles

LONG CDragTabCtrl::InsertItem(int index, TCITEMW* item)
{
    // The control's answer, not the requested index, says where the item landed; the title list
    // must grow at that place. A negative answer means nothing was inserted, so the list stays as
    // it is. The other overloads keep the same rule.
    const LONG at = CGradientTabCtrl::InsertItem(index, item);
    if (at >= 0)
        _OnInsertItem(at);
    return at;
}

LONG CDragTabCtrl::InsertItem(int index, LPCWSTR text)
{
    const LONG at = CGradientTabCtrl::InsertItem(index, text);
    if (at >= 0)
        _OnInsertItem(at);
    return at;
}

LONG CDragTabCtrl::InsertItem(int index, LPCWSTR text, int image)
{
    const LONG at = CGradientTabCtrl::InsertItem(index, text, image);
    if (at >= 0)
        _OnInsertItem(at);
    return at;
}

LONG CDragTabCtrl::InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param)
{
    const LONG at = CGradientTabCtrl::InsertItem(mask, index, text, image, param);
    if (at >= 0)
        _OnInsertItem(at);
    return at;
}

LONG CDragTabCtrl::InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param, DWORD state,
                              DWORD stateMask)
{
    const LONG at = CGradientTabCtrl::InsertItem(mask, index, text, image, param, state, stateMask);
    if (at >= 0)
        _OnInsertItem(at);
    return at;
}

BOOL CDragTabCtrl::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return FALSE;
    const BOOL done = CGradientTabCtrl::DeleteItem(index);
    if (done) {
        // The title goes once the control has dropped the item and before the refit: GetFullTitle
        // trusts the list only while both counts agree.
        if (size_t(index) < m_full_titles.size())
            m_full_titles.erase(m_full_titles.begin() + index);
        if (m_ellipsis)
            _AdjustTabs();
    }
    return done;
}

// _AdjustTabs never shortens the selected tab, so a new selection changes which titles may be cut.
// A selection set by code sends no TCN_SELCHANGE, hence the refit here besides the one in
// OnSelChange.
int CDragTabCtrl::SetCurSel(int index)
{
    const int previous = CGradientTabCtrl::SetCurSel(index);
    if (m_ellipsis)
        _AdjustTabs();
    return previous;
}

void CDragTabCtrl::_OnInsertItem(int index)
{
    // Kept in every mode, so that switching the shrinking on later finds them.
    const size_t at = std::min(size_t(std::max(index, 0)), m_full_titles.size());
    // The text is read back before any shortening, so the list receives the whole title, up to the
    // buffer's 255 characters. The index is clamped to the list: with 3 titles, 5 would insert at
    // 3.
    m_full_titles.insert(m_full_titles.begin() + std::ptrdiff_t(at), _GetItemText(index));
    if (m_ellipsis)
        _AdjustTabs();
}

// When the list and the control disagree in count, an index could name another tab's title, so the
// text now on the tab is returned instead, shortened or not.
CString CDragTabCtrl::GetFullTitle(int index) const
{
    if (index >= 0 && size_t(index) < m_full_titles.size() && int(m_full_titles.size()) == GetItemCount())
        return m_full_titles[size_t(index)];
    return _GetItemText(index);
}

void CDragTabCtrl::_SetItemText(int index, const CString& text)
{
    wchar_t buffer[kTextBuffer] = {};
    // wcsncpy writes no terminator when the text fills its limit; the zeroed last element supplies
    // it, so longer titles are cut at 255 characters.
    wcsncpy(buffer, text.GetString(), kTextBuffer - 1);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    SetItem(index, &item);
}

CString CDragTabCtrl::_GetItemText(int index) const
{
    wchar_t buffer[kTextBuffer] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = int(kTextBuffer);
    GetItem(index, &item);
    return buffer;
}

int CDragTabCtrl::TabWidth(int index) const
{
    RECT r{};
    GetItemRect(index, &r);
    return r.right - r.left;
}

// The minimum width can be sent only once the window exists. Titles are not refitted here: the
// next insertion, deletion, selection or resize does that.
void CDragTabCtrl::AllowEllipsis(bool allow)
{
    m_ellipsis = allow;
    if (m_hWnd)
        SendMessage(kSetMinTabWidth, 0, allow ? kEllipsisMinTabWidth : kPlainMinTabWidth);
    if (allow && !m_tool_tips)
        m_tool_tips = std::make_unique<CToolTipCtrl>();
}

// Puts the full titles back, measures, then takes one character at a time from the widest
// unselected tabs until the strip fits, and finally renews the tool tips with the full titles.
void CDragTabCtrl::_AdjustTabs()
{
    const int count = GetItemCount();
    if (count == 0 || !m_hWnd)
        return;
    int widest = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        // Starting from the full title lets tabs grow again after the strip widened or a tab went;
        // cutting the present text further could only shrink it.
        _SetItemText(i, GetFullTitle(i));
        const int w = TabWidth(i);
        widest = std::max(widest, w);
        total += w;
    }
    CRect client;
    GetClientRect(&client);
    const int room = client.Width() - 4;
    const int selected = GetCurSel();
    // A strip of rows takes a second row before any title gives way: then every tab keeps
    // its whole title and its place, whichever is chosen.
    const bool rows = (GetStyle() & TCS_MULTILINE) != 0;
    const auto tooWide = [&] { return rows ? GetRowCount() > kMostRows : total >= room; };
    // In a single row, cutting starts above the room but ends only below it: with room 300, a
    // total of 300 is left alone, while 301 is cut until it is 299 or less.
    if (rows ? GetRowCount() > kMostRows : total > room) {
        // The loop ends even if the tabs never fit: a pass that cuts nothing lowers the threshold
        // by 2, and below 10 the work stops.
        while (tooWide() && widest >= 10) {
            bool changed = false;
            for (int i = 0; i < count && tooWide(); ++i) {
                // Tabs narrower than the threshold wait. With widths 120, 80 and 60, the first is
                // cut alone until the threshold has come down to 80, so long titles give way
                // before short ones.
                if (i == selected || TabWidth(i) < widest)
                    continue;
                std::wstring text(_GetItemText(i).GetString());
                // The old dots come off before the next letter does: "Layers" becomes "Layer..",
                // then "Laye..". A title down to its one letter is skipped.
                if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"..") == 0)
                    text.erase(text.size() - 2);
                if (text.size() <= 1)
                    continue;
                text.pop_back();
                text += L"..";
                const int before = TabWidth(i);
                _SetItemText(i, text.c_str());
                total += TabWidth(i) - before;
                changed = true;
            }
            if (!changed)
                widest -= 2;
        }
    }
    if (!m_tool_tips)
        m_tool_tips = std::make_unique<CToolTipCtrl>();
    if (!m_tool_tips->m_hWnd)
        m_tool_tips->Create(this);
    for (int i = 0; i < count; ++i) {
        RECT r{};
        GetItemRect(i, &r);
        // Removing the old tool first leaves one per tab, with the present rectangle and title.
        // Ids start at 1 because MFC expects a nonzero id for a tool with a rectangle.
        m_tool_tips->DelTool(this, UINT_PTR(i + 1));
        m_tool_tips->AddTool(this, GetFullTitle(i), &r, UINT_PTR(i + 1));
    }
    m_tool_tips->Activate(TRUE);
}

BOOL CDragTabCtrl::PreTranslateMessage(MSG* msg)
{
    if (m_tool_tips && m_tool_tips->m_hWnd && msg)
        m_tool_tips->RelayEvent(msg);
    return CGradientTabCtrl::PreTranslateMessage(msg);
}

void CDragTabCtrl::OnSize(UINT type, int cx, int cy)
{
    CGradientTabCtrl::OnSize(type, cx, cy);
    if (m_ellipsis)
        _AdjustTabs();
}

BOOL CDragTabCtrl::OnSelChange(NMHDR*, LRESULT*)
{
    // The control has already changed its selection when it sends this notice, so the refit spares
    // the newly chosen tab.
    if (m_ellipsis)
        _AdjustTabs();
    return FALSE; // the parent hears it too
}

// ---------------------------------------------------------------- dragging

bool CDragTabCtrl::IsInMinimisedDockedBox() const
{
    CWnd* parent = GetParent();
    auto* bar = parent ? dynamic_cast<CDialogBarEx*>(parent) : nullptr;
    return bar && bar->IsMinimized() && !bar->IsFloating();
}

void CDragTabCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Read before the base class handles the press, which selects the tab below the pointer.
    // Without direct dragging, a tab must already be selected when pressed: one press chooses it,
    // a later one drags it.
    const int before = GetCurSel();
    CGradientTabCtrl::OnLButtonDown(flags, point);
    TCHITTESTINFO hit{point, 0};
    const int pressed = HitTest(&hit);
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        ::SetFocus(main->m_hWnd);
    ::ReleaseCapture();
    CPoint screen = point;
    ClientToScreen(&screen);
    // The cheap conditions first: detecting a drag waits for the pointer to move.
    if (m_allow_dragging && pressed >= 0 && (m_allow_direct_drag || pressed == before) && !IsInMinimisedDockedBox() &&
        ::DragDetect(m_hWnd, screen)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
        // With the capture, moves and the release reach this strip even over other windows, and
        // their points stay in this strip's client coordinates.
        SetCapture();
        m_dragging = true;
        m_src_index = m_dest_index = pressed;
        _DrawIndicator(point.x, point.y);
        if (CWnd* box = GetParent()) {
            CRect r;
            box->GetWindowRect(&r);
            m_box_size = r.Size();
        }
    }
    // The parent gets the click notice for every press, after the drag test has ended, whether or
    // not a drag began.
    if (CWnd* parent = GetParent()) {
        NMHDR header{m_hWnd, UINT_PTR(GetDlgCtrlID()), UINT(NM_CLICK)};
        parent->SendMessage(WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
    }
}

// Finds the insertion place and marks it. m_dest_index runs from 0 to the tab count: over a tab
// spanning 200 to 300 with index 2, x 230 gives 2 and a mark at 200, x 270 gives 3 and a mark at
// 298.
void CDragTabCtrl::_DrawIndicator(int x, int y)
{
    const int count = GetItemCount();
    if (count > 0) {
        RECT first{};
        GetItemRect(0, &first);
        // The height of the pointer is replaced by the first tab's top, so a pointer over the page
        // still picks a tab by its x alone.
        y = first.top;
    }
    TCHITTESTINFO hit{CPoint(x, y), 0};
    const int tab = HitTest(&hit);
    if (tab < 0) {
        // A place behind the last tab has no rectangle to read below, so the index steps back to
        // the last tab.
        if (m_dest_index == count)
            m_dest_index -= 1;
    } else {
        m_dest_index = tab;
    }
    if (m_dest_index < 0 || m_dest_index >= count)
        return;
    RECT r{};
    GetItemRect(m_dest_index, &r);
    CRect mark(r.left, r.top, r.left + 2, r.bottom);
    if (tab >= 0 && x >= (r.left + r.right) / 2) {
        mark = CRect(r.right - 2, r.top, r.right, r.bottom);
        m_dest_index += 1;
    }
    if (mark != m_indicator) {
        if (CWnd* parent = GetParent(); parent && !m_indicator.IsRectEmpty()) {
            CRect old = m_indicator;
            ClientToScreen(&old);
            parent->ScreenToClient(&old);
            parent->InvalidateRect(&old, TRUE);
        }
        m_indicator = mark;
    }
    // Painted on every call, even when the mark has not moved, because it is drawn straight onto
    // the strip and a repaint in between would wipe it.
    CClientDC dc(this);
    dc.FillSolidRect(&m_indicator, ::GetSysColor(COLOR_HOTLIGHT));
}

// Emptying the mark makes a second call harmless. m_dest_index is left alone, since the drop reads
// it after the mark has gone.
void CDragTabCtrl::_EraseIndicator()
{
    if (m_indicator.IsRectEmpty())
        return;
    if (CWnd* parent = GetParent()) {
        CRect old = m_indicator;
        ClientToScreen(&old);
        parent->ScreenToClient(&old);
        parent->InvalidateRect(&old, TRUE);
    }
    m_indicator.SetRectEmpty();
}

void CDragTabCtrl::_DrawFocusRect(int x, int y, bool overTabs)
{
    // The outline hangs around the pointer: at (500, 300) with a box of 200 by 400 it runs from
    // (490, 270) to (700, 690).
    const CRect rect(x - 10, y - 30, x + m_box_size.cx, y + m_box_size.cy - 10);
    // Over tabs the outline has no thickness, so the insertion mark alone shows the place. Over a
    // frame it is the system frame less 2, never below 0.
    const CSize frame = overTabs ? CSize(0, 0)
                                 : CSize(std::max(0, ::GetSystemMetrics(SM_CXFRAME) - 2),
                                         std::max(0, ::GetSystemMetrics(SM_CYFRAME) - 2));
    CWnd* main = AfxGetMainWnd();
    HWND target = main && main->m_hWnd ? main->m_hWnd : nullptr;
    if (HDC hdc = ::GetDCEx(target, nullptr, DCX_WINDOW)) {
        CDC dc;
        dc.Attach(hdc);
        // The rectangle is drawn in screen coordinates on the window's device context.
        CRect at = rect, last = m_drag_rect;
        CRect origin(0, 0, 0, 0);
        if (target)
            ::GetWindowRect(target, &origin);
        at.OffsetRect(-origin.left, -origin.top);
        last.OffsetRect(-origin.left, -origin.top);
        dc.DrawDragRect(&at, frame, m_drag_drawn ? &last : nullptr, m_drag_frame);
        // The context is borrowed: without detaching, the CDC destructor would delete it rather
        // than leave it to ReleaseDC.
        dc.Detach();
        ::ReleaseDC(target, hdc);
    }
    // DrawDragRect inverts pixels, so the next call can remove this outline only if given exactly
    // the same rectangle and thickness.
    m_drag_rect = rect;
    m_drag_frame = frame;
    m_drag_drawn = true;
}

void CDragTabCtrl::EraseDragRect()
{
    // Inverting an outline that is not on the screen would draw one, so nothing happens unless one
    // was drawn.
    if (!m_drag_drawn)
        return;
    CWnd* main = AfxGetMainWnd();
    HWND target = main && main->m_hWnd ? main->m_hWnd : nullptr;
    if (HDC hdc = ::GetDCEx(target, nullptr, DCX_WINDOW)) {
        CDC dc;
        dc.Attach(hdc);
        CRect origin(0, 0, 0, 0);
        if (target)
            ::GetWindowRect(target, &origin);
        CRect last = m_drag_rect;
        last.OffsetRect(-origin.left, -origin.top);
        const CRect none(0, 0, 0, 0);
        dc.DrawDragRect(&none, CSize(0, 0), &last, m_drag_frame);
        dc.Detach();
        ::ReleaseDC(target, hdc);
    }
    m_drag_drawn = false;
    m_drag_rect.SetRectEmpty();
}

CDockToolBox* CDragTabCtrl::OwnBox() const
{
    CWnd* parent = m_hWnd ? GetParent() : nullptr;
    return parent ? dynamic_cast<CDockToolBox*>(parent) : nullptr;
}

// Climbs from the window under the point, and the nearest known kind wins: a strip or box inside a
// floating frame counts before that frame. The strip is null for a frame or for nothing.
CDragTabCtrl::Over CDragTabCtrl::TargetAt(CPoint screen, CDragTabCtrl** strip) const
{
    *strip = nullptr;
    const CDockToolBox* own = OwnBox();
    for (HWND h = ::WindowFromPoint(screen); h; h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        // A window without a permanent object, such as a plain control, is passed over and its
        // parent tried.
        if (!wnd)
            continue;
        if (auto* tabs = dynamic_cast<CDragTabCtrl*>(wnd)) {
            *strip = tabs;
            return tabs == this ? Over::Self : Over::OtherStrip;
        }
        if (auto* box = dynamic_cast<CDockToolBox*>(wnd)) {
            *strip = &box->GetTabControl();
            return box == own ? Over::Self : Over::OtherStrip;
        }
        if (dynamic_cast<CFrameWnd*>(wnd))
            return Over::Frame;
    }
    return Over::Nothing;
}

void CDragTabCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CGradientTabCtrl::OnMouseMove(flags, point);
    if (!m_dragging)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    CDragTabCtrl* strip = nullptr;
    const Over over = TargetAt(screen, &strip);
    if (over == Over::Nothing) {
        if (m_resource_cursor_prohibited_id)
            ::SetCursor(::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_resource_cursor_prohibited_id)));
        return;
    }
    // The pointer has left the strip it was over, so the mark there goes. Over a frame the strip
    // is null, which clears the last mark too.
    if (m_last_target && m_last_target != strip)
        m_last_target->_EraseIndicator();
    if (over == Over::Self) {
        _DrawIndicator(point.x, point.y);
    } else if (over == Over::OtherStrip && strip->m_hWnd) {
        CPoint there = screen;
        strip->ScreenToClient(&there);
        strip->_DrawIndicator(there.x, there.y);
    }
    m_last_target = over == Over::Frame ? nullptr : strip;
    const bool overTabs = over != Over::Frame;
    _DrawFocusRect(screen.x, screen.y, overTabs);
    if (overTabs && m_resource_cursor_drag_id)
        ::SetCursor(::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_resource_cursor_drag_id)));
    else
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
}

void CDragTabCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_dragging) {
        CGradientTabCtrl::OnLButtonUp(flags, point);
        return;
    }
    ::ReleaseCapture();
    // The outline must go before any page moves: windows repainted below it would turn the erasing
    // inversion into a new outline.
    EraseDragRect();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    m_dragging = false;
    _EraseIndicator();
    if (m_last_target && m_last_target != this && m_last_target->m_hWnd)
        m_last_target->_EraseIndicator();
    m_last_target = nullptr;

    CPoint screen = point;
    ClientToScreen(&screen);
    CDragTabCtrl* strip = nullptr;
    CDockToolBox* own = OwnBox();
    switch (TargetAt(screen, &strip)) {
    case Over::Self:
        if (own) {
            // The destination is an insertion place, not a tab index: a drop on the right half of
            // the last of 3 tabs passes 3.
            own->ChangePagePosition(m_src_index, m_dest_index);
            own->Invalidate();
        }
        return;
    case Over::OtherStrip:
        if (CWnd* parent = strip->GetParent())
            _MovePageToToolbox(dynamic_cast<CDockToolBox*>(parent));
        return;
    case Over::Frame:
        TearOff(screen);
        return;
    case Over::Nothing:
        return;
    }
}

void CDragTabCtrl::_MovePageToToolbox(CDockToolBox* box)
{
    CDockToolBox* own = OwnBox();
    IToolsheetManager* manager = IToolsheetManager::GetInstance();
    if (!box || !own || box == own || !manager)
        return;
    // The press that began the drag selected its tab, so the active page is the dragged one.
    if (CDockToolPage* page = own->GetActivePage())
        manager->MovePageToToolBox(page, box);
}

namespace {

// A docked box floats through its own dock context.
void FloatBox(CDockToolBox& box)
{
    // Needed because ToggleDocking would dock a box that already floats.
    if (box.IsFloating())
        return;
    if (auto* context = dynamic_cast<controlkit::CDockContextEx*>(box.m_pDockContext))
        context->ToggleDocking();
    else if (CFrameWnd* site = box.GetSite())
        site->FloatControlBar(&box, CPoint(0, 0), CBRS_ALIGN_TOP);
}

void MoveFloatingFrame(CDockToolBox& box, CPoint topLeft)
{
    // The docking frame of a docked box is the frame it is docked in, which must not be moved.
    if (!box.IsFloating())
        return;
    if (CFrameWnd* mini = box.GetDockingFrame())
        mini->SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

void CDragTabCtrl::TearOff(CPoint screen)
{
    CDockToolBox* own = OwnBox();
    if (!own)
        return;
    const CPoint corner(screen.x - kTearOffLeft, screen.y - kTearOffUp);
    CFrameWnd* site = own->GetSite();
    // With a single tab the whole box floats and its page stays in it. A docked box is hidden
    // meanwhile and shown again at its final place.
    if (own->GetTabCount() == 1) {
        if (!own->IsFloating()) {
            if (site)
                site->ShowControlBar(own, FALSE, FALSE);
            FloatBox(*own);
        }
        MoveFloatingFrame(*own, corner);
        if (site)
            site->ShowControlBar(own, TRUE, FALSE);
        return;
    }
    IToolsheetManager* manager = IToolsheetManager::GetInstance();
    CDockToolBox* free = manager ? manager->GetFreeToolBox() : nullptr;
    CDockToolPage* page = own->GetActivePage();
    // Tested before anything changes, so that a page is not taken out of its box without another
    // to receive it.
    if (!free || free == own || !page)
        return;
    const int index = own->GetCurSel();
    // The page leaves its home list here but is not destroyed, since the free box takes it over
    // below.
    own->RemovePage(index, false, false);
    manager->RefreshToolBox(own);
    // The same index now names the following tab. From A, B, C, tearing off B activates C; tearing
    // off C passes 2, past the end, and activates B.
    own->Activate(index);
    FloatBox(*free);
    MoveFloatingFrame(*free, corner);
    free->InsertPage(0, page, false);
    manager->RefreshToolBox(free);
    free->Activate(page);
    free->Invalidate();
}
