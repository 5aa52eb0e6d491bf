/*
 * Lays out the docked bars of one side of a frame. On a left or right side LayOutColumns stacks
 * each row of m_rows as a column, measures it the way the room-making methods do, and scrolls when
 * the tallest column ends past the side. FrameEnableDocking puts these sides in place of the
 * frame's plain ones. Unfolding, focus changes and the scroll bar note a window or a position, and
 * a layout turns it into the scroll offset. An unpinned side folds away by timer once the mouse
 * has left and opens again under it.
 */
#include "ui/controlkit/docking/CDockBarEx.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/AfxException.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/modules/Resource.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/ScrollBar.h"
#include "ui/controlkit/docking/CDialogBarEx.h"

IMPLEMENT_DYNAMIC(CDockBarEx, CDockBar)

namespace {

// A frame side by its dock bar id and alignment. The border is on the edge that faces the middle
// of the frame, so the top side has it at the bottom.
struct Side {
    UINT id;
    DWORD align;
    DWORD border;
};

constexpr Side kSides[] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, CBRS_BORDER_BOTTOM},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, CBRS_BORDER_TOP},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, CBRS_BORDER_RIGHT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT, CBRS_BORDER_LEFT},
};

CSize BitmapSize(UINT id)
{
    if (!id)
        return CSize(0, 0);
    HBITMAP bitmap = ::LoadBitmapW(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP), MAKEINTRESOURCEW(id));
    if (!bitmap)
        return CSize(0, 0);
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    ::DeleteObject(bitmap);
    return CSize(info.bmWidth, info.bmHeight);
}

// The layout mode for a bar's present state: a floating dynamic bar asks for its last used width,
// a docked one lies flat or stands by its orientation. CDialogBarEx adds its caption only for the
// two docked modes.
DWORD ModeFor(const CControlBar* bar)
{
    if (bar->IsFloating() && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC))
        return LM_HORZ | LM_MRUWIDTH;
    if (bar->m_dwStyle & CBRS_ORIENT_HORZ)
        return LM_HORZ | LM_HORZDOCK;
    return LM_VERTDOCK;
}

// A bar of fixed size answers its fixed layout; laying out commits a dynamic one's shape.
CSize SizeOf(CControlBar* bar, bool commit = false)
{
    if (!(bar->m_dwStyle & CBRS_SIZE_DYNAMIC))
        return bar->CalcFixedLayout(FALSE, bar->IsHorizontal());
    return bar->CalcDynamicLayout(-1, ModeFor(bar) | (commit ? LM_COMMIT : 0));
}

} // namespace

BEGIN_MESSAGE_MAP(CDockBarEx, CDockBar)
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDockBarEx::CDockBarEx(bool useScrollbar, bool useArrowButton, int minimumHeight)
    : CDockBar(FALSE), m_use_scrollbar(useScrollbar), m_use_arrow(useArrowButton), m_minimum_height(minimumHeight)
{
}

CDockBarEx::~CDockBarEx()
{
    _StopMouseLeaveWatch();
}

void CDockBarEx::FrameEnableDocking(CFrameWnd* frame, DWORD dockStyle, bool useScrollbar, bool useArrowButton,
                                    int minimumHeight)
{
    if (!frame)
        return;
    frame->EnableDocking(dockStyle);
    // Shared by the sides, unlike m_use_scrollbar, and read by MaximizeDialogBar; the last call
    // decides for the program.
    mg_use_scrollbar = useScrollbar;
    for (const Side& side : kSides) {
        if (!(dockStyle & side.align))
            continue;
        if (dynamic_cast<CDockBarEx*>(frame->GetControlBar(side.id)))
            continue;
        // Bars docked on the plain side already move over rather than go with it.
        std::vector<std::vector<CControlBar*>> rows;
        if (auto* plain = dynamic_cast<CDockBar*>(frame->GetControlBar(side.id))) {
            // A copy, because Remove changes the plain side's rows during the walk. The windows go
            // under the frame since Windows destroys children together with their parent.
            rows = plain->m_rows;
            for (const auto& row : rows)
                for (CControlBar* docked : row) {
                    plain->Remove(docked);
                    if (docked->m_hWnd)
                        ::SetParent(docked->m_hWnd, frame->m_hWnd);
                }
        }
        frame->RemoveDockBar(side.id);
        const bool right = side.id == AFX_IDW_DOCKBAR_RIGHT;
        auto* bar = new CDockBarEx(right && useScrollbar, right && useArrowButton, minimumHeight);
        bar->m_pDockSite = frame;
        // The frame does not hold the bar until AdoptDockBar, so a failed creation has to delete
        // it here before the throw.
        if (!bar->Create(frame, side.align | side.border | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, side.id)) {
            delete bar;
            AfxThrowResourceException();
        }
        frame->AdoptDockBar(bar);
        for (auto& row : rows) {
            for (CControlBar* docked : row)
                bar->Insert(docked, nullptr);
            // Insert starts a row per bar: the bars of one row stay together.
            if (row.size() > 1) {
                // For a row of three, Insert has added three rows; they are cut off again and the
                // one row of three takes their place.
                bar->m_rows.resize(bar->m_rows.size() - row.size());
                bar->m_rows.push_back(row);
            }
        }
    }
    frame->RecalcLayout();
}

CDockBarEx* CDockBarEx::GetDockBar(CFrameWnd* frame, UINT id)
{
    return frame ? dynamic_cast<CDockBarEx*>(frame->GetControlBar(id)) : nullptr;
}

// ---------------------------------------------------------------- columns

int CDockBarEx::_GetSizeMax() const
{
    // Inside a frame layout m_rectLayout holds the rectangle on offer, and the borders come off
    // it; otherwise the frame's client height stands in. 0 means the height is unknown, and
    // LayOutColumns then does not scroll.
    CRect inside = m_rectLayout;
    if (!inside.IsRectEmpty()) {
        CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
        return inside.Height();
    }
    if (m_pDockSite && m_pDockSite->m_hWnd) {
        CRect client;
        m_pDockSite->GetClientRect(&client);
        return client.Height();
    }
    return 0;
}

// Gives the end of the whole column that holds the bar, so bars of one column get the same answer.
// A bar in no row gives -1 in both the result and rowIndex; hidden bars count neither height nor
// gap.
int CDockBarEx::_CalculateBottomPosition(CControlBar* bar, int* rowIndex) const
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& row = m_rows[r];
        if (std::find(row.begin(), row.end(), bar) == row.end())
            continue;
        if (rowIndex)
            *rowIndex = int(r);
        // Where the column's lowest bar ends as the layout stacks it: heights and the gaps
        // between bars. Counting less lets a column "fit" that ends past the side.
        int bottom = 0;
        bool first = true;
        for (CControlBar* other : row) {
            if (!other->IsVisible())
                continue;
            bottom += SizeOf(other).cy + (first ? 0 : kBarGap);
            first = false;
        }
        return bottom;
    }
    if (rowIndex)
        *rowIndex = -1;
    return -1;
}

// Gives the bar the room left in its column, or takes what is missing: with 600 available and the
// column ending at 500, a bar of 170 goes to 270, and at 650 to 120. Resize is empty in
// CDialogBarEx, so this works through an override.
void CDockBarEx::_AdjustAutoresizableDialogBar(CDialogBarEx* bar)
{
    if (bar)
        bar->Resize(bar->GetHeight() + _GetSizeMax() - _CalculateBottomPosition(bar), false);
}

bool CDockBarEx::MaximizeDialogBar(CDialogBarEx* bar)
{
    if (!bar || mg_use_scrollbar || bar->IsAutoResizable())
        return false;
    int r = -1;
    int bottom = _CalculateBottomPosition(bar, &r);
    if (r < 0)
        return false;
    const int limit = _GetSizeMax();
    const auto& row = m_rows[size_t(r)];
    if (bottom > limit) {
        // The lowest auto-resizable bar that is open and not pushpinned takes up the shortage
        // alone. The loop ends right after the resize, which may re-stack the row it walks.
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            auto* other = dynamic_cast<CDialogBarEx*>(*it);
            if (!other || other == bar || !other->IsVisible() || other->IsPushpined() || other->IsMinimized() ||
                !other->IsAutoResizable())
                continue;
            _AdjustAutoresizableDialogBar(other);
            break;
        }
        bottom = _CalculateBottomPosition(bar);
    }
    // No bar folds unless the person folds it.
    if (bottom > limit)
        bottom = ShrinkScrollingBars(bar, bar);
    // Then the bar itself, its content scrolling; what is still missing is scrolled to.
    if (bottom > limit && bar->LeastHeight() < bar->GetHeight()) {
        // With the column ending at 700, 600 available and a bar of 170 that can go down to 100,
        // the bar is set to 100 and 30 pixels are left to scroll.
        bar->Resize(std::max(bar->LeastHeight(), bar->GetHeight() - (bottom - limit)), true);
        bottom = _CalculateBottomPosition(bar);
    }
    BringIntoSight(bar->m_hWnd);
    if (IsScrolling())
        RecalcFrame();
    return true;
}

// Takes height from the lowest bar upwards, no more than is missing, and returns where the column
// then ends, or -1 if the bar is in no row. With 680 against 600, a lowest bar of 170 with least
// height 120 gives 50, and the next, 200 with least 100, gives the other 30.
int CDockBarEx::ShrinkScrollingBars(CControlBar* inColumn, const CDialogBarEx* keep)
{
    int r = -1;
    int bottom = inColumn ? _CalculateBottomPosition(inColumn, &r) : -1;
    if (r < 0)
        return bottom;
    const int limit = _GetSizeMax();
    // Resizing may re-stack the column: walk a copy.
    const std::vector<CControlBar*> column = m_rows[size_t(r)];
    for (auto it = column.rbegin(); it != column.rend() && bottom > limit; ++it) {
        auto* other = dynamic_cast<CDialogBarEx*>(*it);
        if (!other || other == keep || !other->IsVisible() || other->IsPushpined() || other->IsAutoResizable() ||
            other->IsMinimized())
            continue;
        const int height = other->GetHeight();
        const int least = other->LeastHeight();
        // LeastHeight equals GetHeight unless overridden, so bars that cannot scroll drop out
        // here.
        if (least >= height)
            continue;
        other->Resize(std::max(least, height - (bottom - limit)), true);
        bottom = _CalculateBottomPosition(inColumn);
    }
    return bottom;
}

bool CDockBarEx::CanMaximizeDialogBar(CDialogBarEx* bar)
{
    int r = -1;
    const int bottom = bar ? _CalculateBottomPosition(bar, &r) : -1;
    if (r < 0)
        return false;
    const int height = bar->IsAutoResizable() ? bar->GetDockedHeightPixels() : bar->GetHeight();
    // The folded bar is in bottom already, so its folded height is given back: 600 available, a
    // column ending at 400 and a bar of 170 leave 30 plus kMinimizedHeight.
    int room = _GetSizeMax() - bottom - height + kMinimizedHeight;
    if (room < 0)
        for (CControlBar* entry : m_rows[size_t(r)]) {
            auto* other = dynamic_cast<CDialogBarEx*>(entry);
            if (!other || other == bar || !other->IsVisible() || other->IsMinimized() || other->IsPushpined())
                continue;
            // What the other bars could free counts too: an ordinary one by folding, an
            // auto-resizable one down to its docked height. Nothing is resized here; the answer
            // merely enables the button.
            const CSize size = SizeOf(other);
            room += other->IsAutoResizable() ? size.cy - other->GetDockedHeightPixels()
                                             : size.cy - kMinimizedHeight;
        }
    return room > 0;
}

// ---------------------------------------------------------------- layout

CSize CDockBarEx::LayOutColumns()
{
    const int available = _GetSizeMax();
    const int shift = IsRightSide() && HasButtons() ? _GetButtonsBarWidth() : 0;
    // Each column stacked from its top. A column whose lowest bar ends past the side makes
    // the side scroll; the same measure as room-making, so a column it calls full fits.
    struct Place {
        CControlBar* bar;
        int left;
        int top;
        CSize size;
    };
    // Places are collected first and windows moved afterwards, because the scroll offset depends
    // on the height of the tallest column, known only at the end.
    std::vector<Place> places;
    int across = 0, content = 0;
    for (const auto& row : m_rows) {
        int thickness = 0, y = 0;
        bool first = true;
        for (CControlBar* bar : row) {
            if (!bar->IsVisible())
                continue;
            auto* dialogBar = dynamic_cast<CDialogBarEx*>(bar);
            if (dialogBar && dialogBar->IsAutoResizable() && !dialogBar->IsMinimized() && !dialogBar->IsPushpined() &&
                !m_use_scrollbar)
                _AdjustAutoresizableDialogBar(dialogBar);
            const CSize size = SizeOf(bar, true);
            const int top = y + (first ? 0 : kBarGap);
            places.push_back({bar, across + shift, top, size});
            y = top + size.cy;
            thickness = std::max<int>(thickness, size.cx);
            first = false;
        }
        content = std::max(content, y);
        across += thickness;
    }
    const bool scrolls = available > 0 && content > available;
    m_content_height = content;
    if (!scrolls) {
        m_scroll_pos = 0;
    } else {
        if (m_sight)
            for (const Place& place : places) {
                HWND bar = place.bar->m_hWnd;
                if (bar != m_sight && !::IsChild(bar, m_sight))
                    continue;
                int from = place.top, to = place.top + place.size.cy;
                // The window asked for lies inside this bar. Its offset from the bar is taken on
                // the screen, where both have moved by the same scroll, so the present position
                // cancels out.
                if (bar != m_sight) {
                    CRect outer, inner;
                    ::GetWindowRect(bar, &outer);
                    ::GetWindowRect(m_sight, &inner);
                    from += inner.top - outer.top;
                    to = from + inner.Height();
                }
                // The lower edge is served first and the upper one last, so the top wins for a
                // piece taller than the side. With 600 available, a bar from 500 to 690 moves the
                // position from 0 to 90.
                if (to - m_scroll_pos > available)
                    m_scroll_pos = to - available;
                if (from < m_scroll_pos)
                    m_scroll_pos = from;
                break;
            }
        // Callers may pass a position beyond either end; a content of 900 in 600 leaves 0 to 300.
        m_scroll_pos = std::clamp(m_scroll_pos, 0, content - available);
    }
    // A request holds for one layout; kept, it would pull the view back after the person scrolls
    // away.
    m_sight = nullptr;
    for (const Place& place : places) {
        const CRect rect(CPoint(place.left, place.top - m_scroll_pos), place.size);
        place.bar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
        // A docked bar remembers its side and place, for docking it there again after it has
        // floated.
        if (place.bar->m_pDockContext && !(place.bar->m_dwStyle & CBRS_FLOATING)) {
            place.bar->m_pDockContext->m_uMRUDockID = UINT(GetDlgCtrlID());
            place.bar->m_pDockContext->m_rectMRUDockPos = rect;
        }
    }
    if (!scrolls) {
        if (IsScrolling())
            m_scroll_bar.ShowWindow(SW_HIDE);
        return CSize(across + shift, available);
    }
    if (!m_scroll_bar.m_hWnd && !m_scroll_bar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 1, 1), this, kScrollBarId))
        return CSize(across + shift, available);
    const int width = ::GetSystemMetrics(SM_CXVSCROLL);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The highest thumb position is nMax - nPage + 1, so with 899 and 600 it is 300, the same end
    // as the clamp above.
    info.nMax = content - 1;
    info.nPage = UINT(available);
    info.nPos = m_scroll_pos;
    ::SetScrollInfo(m_scroll_bar.m_hWnd, SB_CTL, &info, TRUE);
    m_scroll_bar.SetWindowPos(nullptr, across + shift, 0, width, available,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return CSize(across + shift + width + 1, available);
}

void CDockBarEx::BringIntoSight(HWND window)
{
    m_sight = window;
}

void CDockBarEx::ScrollTo(int position)
{
    if (!IsScrolling())
        return;
    m_scroll_pos = position;
    // The side keeps its size: only its bars move.
    LayOutColumns();
}

void CDockBarEx::OnScroll(UINT code)
{
    const int page = _GetSizeMax();
    switch (code) {
    case SB_LINEUP: ScrollTo(m_scroll_pos - kScrollLine); break;
    case SB_LINEDOWN: ScrollTo(m_scroll_pos + kScrollLine); break;
    case SB_PAGEUP: ScrollTo(m_scroll_pos - page); break;
    case SB_PAGEDOWN: ScrollTo(m_scroll_pos + page); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_content_height); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries 16 bits of the thumb position; SIF_TRACKPOS gives the full value.
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(m_scroll_bar.m_hWnd, SB_CTL, &info))
            ScrollTo(info.nTrackPos);
        break;
    }
    default: break;
    }
}

void CDockBarEx::FollowFocus()
{
    HWND focus = ::GetFocus();
    // Acts on a change of focus only, so a person can scroll a focused control out of view without
    // being pulled back.
    if (focus == m_focus_seen)
        return;
    m_focus_seen = focus;
    if (!focus || !IsScrolling() || focus == m_scroll_bar.m_hWnd || !::IsChild(m_hWnd, focus))
        return;
    CRect side, shown;
    GetClientRect(&side);
    ClientToScreen(&side);
    ::GetWindowRect(focus, &shown);
    if (shown.top >= side.top && shown.bottom <= side.bottom)
        return;
    BringIntoSight(focus);
    LayOutColumns();
}

CSize CDockBarEx::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size;
    if (m_dwStyle & CBRS_ORIENT_HORZ) {
        const bool bottom = (m_dwStyle & CBRS_ALIGN_BOTTOM) != 0;
        if (bottom || !m_use_scrollbar)
            for (const auto& row : m_rows)
                for (CControlBar* bar : row)
                    if (auto* dialogBar = dynamic_cast<CDialogBarEx*>(bar);
                        dialogBar && dialogBar->IsVisible() && dialogBar->IsAutoResizable() &&
                        !dialogBar->IsMinimized() && !dialogBar->IsPushpined())
                        dialogBar->Resize(170, true);
        size = CDockBar::CalcFixedLayout(stretch, horizontal);
    } else {
        size = LayOutColumns();
        // A hidden side shrinks to its buttons: if the wider one has 16 pixels the side is 18
        // wide, and its bars, already placed, are cut off by the window.
        if (IsRightSide() && HasButtons() && m_hidden)
            size.cx = std::max(m_pin_rect.Width(), m_show_hide_rect.Width()) + 2;
        else if (m_rows.empty() || GetDockedVisibleCount() == 0)
            size.cx = IsRightSide() && HasButtons() ? _GetButtonsBarWidth() : 0;
    }
    // One bar's size changes the room for the others, so the min/max buttons are worked out after
    // the layout. CalculateMinMaxState repaints captions and starts no layout, so this does not
    // loop.
    for (const auto& row : m_rows)
        for (CControlBar* bar : row)
            if (auto* dialogBar = dynamic_cast<CDialogBarEx*>(bar); dialogBar && dialogBar->IsVisible())
                dialogBar->CalculateMinMaxState();
    return size;
}

// ---------------------------------------------------------------- auto-hide buttons

int CDockBarEx::_GetButtonsBarWidth() const
{
    if (!HasButtons())
        return 0;
    return std::max(m_pin_rect.Width(), m_show_hide_rect.Width()) + 4;
}

int CDockBarEx::_GetButtonsBarHeigh() const
{
    return std::max(m_pin_rect.bottom, m_show_hide_rect.bottom);
}

// Has to come before the buttons are added: the delimiters are created there, if an id is set, and
// their height goes into the button positions.
void CDockBarEx::SetButtonBarDelimiterId(UINT bitmap)
{
    m_delimiter_id = bitmap;
    m_delimiter_size = BitmapSize(bitmap);
}

void CDockBarEx::AddPinButton(const std::array<UINT, 8>& bitmaps)
{
    m_pin_bitmaps = bitmaps;
    const CSize size = BitmapSize(bitmaps[0]);
    m_pin_rect = CRect(CPoint(0, 3), size);
    if (!m_pin_button.m_hWnd)
        m_pin_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_pin_rect, this, kPinButtonId);
    if (m_delimiter_id && !m_pin_delimiter.m_hWnd)
        m_pin_delimiter.Create(L"delimiter", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE,
                               CRect(CPoint(0, m_pin_rect.bottom), m_delimiter_size), this);
    if (m_show_hide_button.m_hWnd) {
        const int top = m_delimiter_size.cy + m_pin_rect.Height() + 3;
        m_show_hide_rect.OffsetRect(0, top - m_show_hide_rect.top);
    }
    _UpdatePinButtonImage();
}

void CDockBarEx::AddShowHideButtonEx(const std::array<UINT, 8>& bitmaps)
{
    m_show_hide_bitmaps = bitmaps;
    const CSize size = BitmapSize(bitmaps[0]);
    // Under the pin button and its delimiter: 3 pixels of top margin, a pin of 16 and a delimiter
    // of 2 put it at 21. Without a pin button it starts at 0.
    const int top = m_pin_button.m_hWnd ? m_delimiter_size.cy + m_pin_rect.Height() + m_pin_rect.top : 0;
    m_show_hide_rect = CRect(CPoint(0, top), size);
    if (!m_show_hide_button.m_hWnd)
        m_show_hide_button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, m_show_hide_rect, this, kShowHideButtonId);
    if (m_delimiter_id && !m_show_hide_delimiter.m_hWnd)
        m_show_hide_delimiter.Create(L"delimiter", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE,
                                     CRect(CPoint(0, m_show_hide_rect.bottom), m_delimiter_size), this);
    _UpdateShowHideExButtonImage();
}

namespace {

// The eight bitmaps are four pairs, normal, pressed, focused and disabled, and the flag picks the
// half of a pair. Disabled outranks pressed, which outranks focused. Pressed with first false is
// entry 3; an id of 0 there falls back to entry 1.
UINT BitmapFor(const std::array<UINT, 8>& bitmaps, bool first, UINT itemState)
{
    const size_t look = (itemState & ODS_DISABLED) ? 3 : (itemState & ODS_SELECTED) ? 1 : (itemState & ODS_FOCUS) ? 2 : 0;
    const size_t side = first ? 0 : 1;
    const UINT chosen = bitmaps[look * 2 + side];
    return chosen ? chosen : bitmaps[side];
}

} // namespace

UINT CDockBarEx::GetPinBitmap(UINT itemState) const
{
    return BitmapFor(m_pin_bitmaps, m_pinned, itemState);
}

UINT CDockBarEx::GetShowHideBitmap(UINT itemState) const
{
    return BitmapFor(m_show_hide_bitmaps, !m_hidden, itemState);
}

LRESULT CDockBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL && lParam && reinterpret_cast<HWND>(lParam) == m_scroll_bar.m_hWnd) {
        OnScroll(LOWORD(wParam));
        return 0;
    }
    // The wheel over any bar of the side (its controls hand it up) scrolls the side.
    if (message == WM_MOUSEWHEEL && IsScrolling()) {
        // Forward turns are positive and move the view up. Multiplying before dividing keeps part
        // notches: a full 120 is three lines, a delta of 40 one.
        ScrollTo(m_scroll_pos - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * kScrollLine / WHEEL_DELTA);
        return 0;
    }
    if (message == WM_IDLEUPDATECMDUI)
        FollowFocus();
    if (message == WM_DRAWITEM && lParam) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const bool pin = item->hwndItem && item->hwndItem == m_pin_button.m_hWnd;
        const bool showHide = item->hwndItem && item->hwndItem == m_show_hide_button.m_hWnd;
        if (pin || showHide) {
            const UINT id = pin ? GetPinBitmap(item->itemState) : GetShowHideBitmap(item->itemState);
            HBITMAP bitmap =
                id ? ::LoadBitmapW(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_BITMAP), MAKEINTRESOURCEW(id)) : nullptr;
            if (bitmap) {
                HDC memory = ::CreateCompatibleDC(item->hDC);
                HGDIOBJ previous = ::SelectObject(memory, bitmap);
                ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right - item->rcItem.left,
                         item->rcItem.bottom - item->rcItem.top, memory, 0, 0, SRCCOPY);
                ::SelectObject(memory, previous);
                ::DeleteDC(memory);
                ::DeleteObject(bitmap);
            }
            return TRUE;
        }
    }
    return CDockBar::WindowProc(message, wParam, lParam);
}

void CDockBarEx::_UpdatePinButtonImage()
{
    if (m_pin_button.m_hWnd)
        m_pin_button.Invalidate();
}

void CDockBarEx::_UpdateShowHideExButtonImage()
{
    if (m_show_hide_button.m_hWnd)
        m_show_hide_button.Invalidate();
}

// Changes the flag and the picture; _SetPinned and _SetUnpinned also stop or start the timer.
void CDockBarEx::SetPinned(bool pinned)
{
    m_pinned = pinned;
    _UpdatePinButtonImage();
}

void CDockBarEx::SetHidden(bool hidden)
{
    m_hidden = hidden;
    _UpdateShowHideExButtonImage();
}

void CDockBarEx::_SetPinned()
{
    SetPinned(true);
    _StopMouseLeaveWatch();
}

void CDockBarEx::_SetUnpinned()
{
    SetPinned(false);
    // The watch starts when the side ends up both shown and unpinned; pinning or hiding stops it.
    if (!m_hidden)
        _StartMouseLeaveWatch();
}

void CDockBarEx::_SetHidden()
{
    SetHidden(true);
    _StopMouseLeaveWatch();
}

void CDockBarEx::_SetShowed()
{
    SetHidden(false);
    if (!m_pinned)
        _StartMouseLeaveWatch();
}

void CDockBarEx::_StartMouseLeaveWatch()
{
    if (!m_leave_timer && m_hWnd)
        m_leave_timer = SetTimer(kLeaveTimer, kLeavePeriod, nullptr);
}

void CDockBarEx::_StopMouseLeaveWatch()
{
    if (m_leave_timer && m_hWnd)
        KillTimer(kLeaveTimer);
    m_leave_timer = 0;
}

void CDockBarEx::RecalcFrame()
{
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

BOOL CDockBarEx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kPinCommand:
        if (m_pinned)
            _SetUnpinned();
        else
            _SetPinned();
        RecalcFrame();
        return TRUE;
    case kShowHideCommand:
        if (m_hidden)
            _SetShowed();
        else
            _SetHidden();
        RecalcFrame();
        return TRUE;
    default:
        return CDockBar::OnCommand(wParam, lParam);
    }
}

void CDockBarEx::OnMouseMove(UINT flags, CPoint point)
{
    // Opens an unpinned side when the mouse is below the buttons. Over them it stays closed, so
    // they can be clicked first.
    if (!m_pinned && m_hidden && point.y > _GetButtonsBarHeigh()) {
        SetHidden(false);
        _StartMouseLeaveWatch();
        RecalcFrame();
        _UpdatePinButtonImage();
    }
    CDockBar::OnMouseMove(flags, point);
}

void CDockBarEx::OnTimer(UINT_PTR id)
{
    if (id != kLeaveTimer) {
        CDockBar::OnTimer(id);
        return;
    }
    // The cursor is polled against the whole window because the side gets no mouse messages while
    // the mouse is over a bar's own windows.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    if (window.PtInRect(cursor))
        return;
    // Stopped before the layout: a hidden side has nothing to watch, and OnMouseMove starts the
    // timer again.
    _StopMouseLeaveWatch();
    m_hidden = true;
    m_pinned = false;
    RecalcFrame();
    _UpdatePinButtonImage();
    _UpdateShowHideExButtonImage();
}
