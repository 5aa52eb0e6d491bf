#include "ui/controlkit/trees/TreeCtrlEx.h"

#include <algorithm>
#include <cstdlib>

#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/trees/DragPicture.h"

namespace {

// The children count of an item whose parent fills its children on demand.
constexpr int kChildrenOnDemand = -1;

bool KeyHeld(int key)
{
    return (::GetKeyState(key) & 0x8000) != 0;
}

} // namespace

HFONT CTreeCtrlEx::GetDrawingFont() const
{
    auto own = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return own ? own : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

bool CTreeCtrlEx::IsSelected(HTREEITEM item) const
{
    return item && std::find(m_selection.begin(), m_selection.end(), item) != m_selection.end();
}

void CTreeCtrlEx::Add(HTREEITEM item)
{
    if (!IsSelected(item)) {
        m_selection.push_back(item);
        m_changed = true;
    }
    SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    m_caret = m_anchor = item;
}

void CTreeCtrlEx::Remove(HTREEITEM item)
{
    const auto at = std::find(m_selection.begin(), m_selection.end(), item);
    if (at == m_selection.end())
        return;
    m_selection.erase(at);
    m_changed = true;
    SetItemState(item, 0, TVIS_SELECTED);
    if (m_caret == item)
        m_caret = m_selection.empty() ? nullptr : m_selection.back();
    if (m_anchor == item)
        m_anchor = m_caret;
}

void CTreeCtrlEx::SelectOnly(HTREEITEM item)
{
    for (HTREEITEM other : std::vector<HTREEITEM>(m_selection))
        if (other != item)
            Remove(other);
    if (item)
        Add(item);
    SelectionChanged(m_byMouse);
}

void CTreeCtrlEx::SelectToggle(HTREEITEM item)
{
    if (!item)
        return;
    if (IsSelected(item))
        Remove(item);
    else
        Add(item);
    SelectionChanged(m_byMouse);
}

void CTreeCtrlEx::SelectRange(HTREEITEM item)
{
    if (!item || !m_anchor || GetParentItem(item) != GetParentItem(m_anchor))
        return;
    const HTREEITEM parent = GetParentItem(item);
    std::vector<HTREEITEM> range;
    bool inside = false;
    for (HTREEITEM s = parent ? GetChildItem(parent) : GetRootItem(); s; s = GetNextSiblingItem(s)) {
        const bool end = s == item || s == m_anchor;
        if (end || inside)
            range.push_back(s);
        if (end && (inside || item == m_anchor))
            break;
        if (end)
            inside = true;
    }
    const HTREEITEM anchor = m_anchor;
    for (HTREEITEM other : std::vector<HTREEITEM>(m_selection))
        if (std::find(range.begin(), range.end(), other) == range.end())
            Remove(other);
    for (HTREEITEM s : range)
        Add(s);
    m_caret = item;
    m_anchor = anchor;
    SelectionChanged(m_byMouse);
}

void CTreeCtrlEx::ClearSelection()
{
    SelectOnly(nullptr);
}

void CTreeCtrlEx::SelectionChanged(bool byMouse)
{
    if (!m_changed || !m_hWnd)
        return;
    m_changed = false;
    // The control keeps one caret of its own and clears the state of the one it leaves:
    // every selected item gets its state back afterwards.
    SelectItem(m_caret);
    for (HTREEITEM item : m_selection)
        SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
    Invalidate(FALSE);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    Notify(kSelectionChanged, m_caret, byMouse ? 1u : 0u, cursor);
}

LRESULT CTreeCtrlEx::Notify(int code, HTREEITEM item, UINT action, CPoint point)
{
    const HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return 0;
    NMTREEVIEWW record{};
    record.hdr.hwndFrom = m_hWnd;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = static_cast<UINT>(code);
    record.action = action;
    record.ptDrag = point;
    record.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    record.itemNew.hItem = item;
    if (item) {
        record.itemNew.stateMask = 0xFFFFFFFFu;
        record.itemNew.state = GetItemState(item, 0xFFFFFFFFu);
        record.itemNew.lParam = static_cast<LPARAM>(GetItemData(item));
    }
    return ::SendMessageW(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

BOOL CTreeCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* record = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (record->hdr.hwndFrom == m_hWnd && record->hdr.code == UINT(TVN_DELETEITEMW)) {
            const HTREEITEM gone = record->itemOld.hItem;
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), gone), m_selection.end());
            if (m_caret == gone)
                m_caret = m_selection.empty() ? nullptr : m_selection.back();
            if (m_anchor == gone)
                m_anchor = m_caret;
        }
    }
    return CTreeCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CTreeCtrlEx::SelectVisible(HTREEITEM item, bool extend)
{
    if (!item)
        return;
    if (extend)
        SelectRange(item);
    else
        SelectOnly(item);
    EnsureVisible(item);
}

bool CTreeCtrlEx::OnKey(UINT key)
{
    const HTREEITEM caret = m_caret;
    if (!caret)
        return key != VK_DELETE;
    const bool shift = KeyHeld(VK_SHIFT);
    switch (key) {
    case VK_BACK:
        SelectVisible(GetParentItem(caret), false);
        return true;
    case VK_LEFT: {
        TVITEMW info{};
        info.mask = TVIF_CHILDREN | TVIF_STATE | TVIF_HANDLE;
        info.hItem = caret;
        info.stateMask = TVIS_EXPANDED;
        GetItem(&info);
        if (ItemHasChildren(caret) && (info.state & TVIS_EXPANDED)) {
            Expand(caret, TVE_COLLAPSE);
            // Children a parent fills on demand are filled anew when it opens again; a
            // tree filled once keeps its items.
            if (info.cChildren == kChildrenOnDemand)
                while (HTREEITEM child = GetChildItem(caret))
                    DeleteItem(child);
        } else if (HTREEITEM parent = GetParentItem(caret)) {
            SelectVisible(parent, false);
        } else {
            SelectVisible(GetPrevSiblingItem(caret), false);
        }
        return true;
    }
    case VK_RIGHT:
        if (HTREEITEM child = GetChildItem(caret)) {
            Expand(caret, TVE_EXPAND);
            SelectVisible(child, false);
        } else {
            Expand(caret, TVE_EXPAND);
        }
        return true;
    case VK_UP:
        SelectVisible(shift ? GetPrevSiblingItem(caret) : GetNextItem(caret, TVGN_PREVIOUSVISIBLE), shift);
        return true;
    case VK_DOWN:
        SelectVisible(shift ? GetNextSiblingItem(caret) : GetNextVisibleItem(caret), shift);
        return true;
    case VK_ADD:
        Expand(caret, TVE_EXPAND);
        return true;
    case VK_SUBTRACT:
        Expand(caret, TVE_COLLAPSE);
        return true;
    default:
        return false;
    }
}

bool CTreeCtrlEx::InScrollMargin(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return point.y < client.top + kScrollMargin || point.y >= client.bottom - kScrollMargin;
}

void CTreeCtrlEx::BeginDrag(CPoint point)
{
    m_dragging = true;
    SetCapture();
    CRect client;
    GetClientRect(&client);
    std::vector<std::pair<HTREEITEM, CRect>> shown;
    CRect bounds(0, 0, 0, 0);
    for (HTREEITEM item : m_selection) {
        CRect r;
        if (!GetItemRect(item, &r, TRUE))
            continue;
        CRect inside;
        if (!inside.IntersectRect(&r, &client))
            continue;
        shown.emplace_back(item, r);
        if (bounds.IsRectEmpty())
            bounds = r;
        else
            bounds.UnionRect(&bounds, &r);
    }
    controlkit::ComposeDragPicture(m_dragImage, m_hWnd, bounds.Size(), kDragMask, [&](HDC, HDC dc) {
        HGDIOBJ oldFont = ::SelectObject(dc, GetDrawingFont());
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        for (auto& [item, r] : shown) {
            RECT at{r.left - bounds.left + 2, r.top - bounds.top, r.right - bounds.left, r.bottom - bounds.top};
            const CString text = GetItemText(item);
            ::DrawTextW(dc, text.GetString(), text.GetLength(), &at, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        ::SelectObject(dc, oldFont);
    });
    m_dragHotSpot = CPoint(point.x - bounds.left, point.y - bounds.top);
    m_dragOrigin = bounds.TopLeft();
    StopScrollTimer();
    DragMove(point);
}

void CTreeCtrlEx::DragMove(CPoint point)
{
    const CPoint origin(point.x - m_dragHotSpot.x, point.y - m_dragHotSpot.y);
    if (!(origin == m_dragOrigin)) {
        m_dragOrigin = origin;
        Invalidate(FALSE);
    }
    TVHITTESTINFO hit{};
    hit.pt = point;
    HitTest(&hit);
    const HTREEITEM current = GetDropHilightItem();
    HTREEITEM target = nullptr;
    if (hit.hItem && (hit.flags & TVHT_ONITEM) && !IsSelected(hit.hItem))
        target = hit.hItem == current || Notify(kCanDrop, hit.hItem) ? hit.hItem : nullptr;
    if (target != current) {
        SelectDropTarget(target);
        Invalidate(FALSE);
    }
    if (!InScrollMargin(point))
        StopScrollTimer();
    else if (!m_scrollTimer)
        m_scrollTimer = SetTimer(kScrollTimer, m_scrollInterval, nullptr);
}

void CTreeCtrlEx::StopScrollTimer()
{
    if (m_scrollTimer)
        KillTimer(kScrollTimer);
    m_scrollTimer = 0;
    m_scrollInterval = kFirstInterval;
}

void CTreeCtrlEx::OnScrollTimer()
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (!m_dragging || !InScrollMargin(cursor)) {
        StopScrollTimer();
        return;
    }
    const HTREEITEM first = GetFirstVisibleItem();
    const HTREEITEM to = cursor.y < kScrollMargin ? GetNextItem(first, TVGN_PREVIOUSVISIBLE) : GetNextVisibleItem(first);
    if (to) {
        SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(to));
        Invalidate(FALSE);
    }
    if (m_scrollInterval == kFirstInterval) {
        m_scrollInterval = kRepeatInterval;
        m_scrollTimer = SetTimer(kScrollTimer, m_scrollInterval, nullptr);
    }
}

void CTreeCtrlEx::EndDrag(bool drop)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const HTREEITEM target = GetDropHilightItem();
    m_dragImage.DeleteImageList();
    SelectDropTarget(nullptr);
    Invalidate(FALSE);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    StopScrollTimer();
    if (drop && target)
        Notify(kDropped, target);
}

LRESULT CTreeCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_LBUTTONDOWN: {
        TVHITTESTINFO hit{};
        hit.pt = point;
        HitTest(&hit);
        if (hit.hItem && (hit.flags & TVHT_ONITEMBUTTON)) {
            if (ItemHasChildren(hit.hItem))
                break;
            Expand(hit.hItem, TVE_EXPAND); // a parent that fills its children on demand
            return 0;
        }
        if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON) && !(wParam & (MK_CONTROL | MK_SHIFT)) &&
            Notify(kCheckBoxClicked, hit.hItem, 0, point)) {
            SetFocus();
            return 0;
        }
        if (hit.hItem && (hit.flags & TVHT_ONITEM)) {
            SetFocus();
            m_byMouse = true;
            if (wParam & MK_CONTROL)
                SelectToggle(hit.hItem);
            else if (wParam & MK_SHIFT)
                SelectRange(hit.hItem);
            m_byMouse = false;
            m_down = point;
            m_pressed = true;
            return 0;
        }
        break;
    }
    case WM_LBUTTONUP: {
        if (m_dragging) {
            EndDrag(true);
            return 0;
        }
        const bool pressed = std::exchange(m_pressed, false);
        TVHITTESTINFO hit{};
        hit.pt = point;
        HitTest(&hit);
        if (pressed && hit.hItem && (hit.flags & TVHT_ONITEM) && !(wParam & (MK_CONTROL | MK_SHIFT))) {
            const bool alone = m_selection.size() == 1 && m_selection.front() == hit.hItem;
            m_byMouse = true;
            SelectOnly(hit.hItem);
            m_byMouse = false;
            if (alone && (hit.flags & TVHT_ONITEMLABEL))
                EditLabel(hit.hItem);
            return 0;
        }
        break;
    }
    case WM_MOUSEMOVE:
        if (m_dragging) {
            DragMove(point);
            return 0;
        }
        if (m_pressed && (wParam & MK_LBUTTON)) {
            if (std::abs(point.x - m_down.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
                std::abs(point.y - m_down.y) <= ::GetSystemMetrics(SM_CYDRAG))
                return 0;
            m_pressed = false;
            const HTREEITEM item = HitTest(m_down);
            if (item && IsSelected(item) && Notify(kCanDrag, item)) {
                Notify(int(TVN_BEGINDRAGW), item, 0, m_down);
                BeginDrag(point);
            }
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (m_dragging && reinterpret_cast<HWND>(lParam) != m_hWnd)
            EndDrag(false);
        break;
    case WM_TIMER:
        if (wParam == kScrollTimer) {
            OnScrollTimer();
            return 0;
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        SetFocus(); // an open label editor ends, keeping its text
        if (const HWND parent = ::GetParent(m_hWnd)) {
            POINT at = point;
            ::MapWindowPoints(m_hWnd, parent, &at, 1);
            ::SendMessageW(parent, message, wParam, MAKELPARAM(at.x, at.y));
        }
        return 0;
    }
    case WM_SETCURSOR:
        if (KeyHeld(VK_CONTROL)) {
            const LPCWSTR name = MAKEINTRESOURCEW(kCopyCursor);
            HCURSOR copy = ::LoadCursorW(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
            ::SetCursor(copy ? copy : ::LoadCursorW(nullptr, IDC_ARROW));
        } else {
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        }
        return TRUE;
    case WM_KEYDOWN:
        if (OnKey(static_cast<UINT>(wParam)))
            return 0;
        break;
    case WM_SETFOCUS: {
        const LRESULT done = CTreeCtrl::WindowProc(message, wParam, lParam);
        if (m_selection.empty()) {
            SelectItem(nullptr);
            Notify(kSelectionChanged, nullptr);
        } else {
            Invalidate(FALSE);
        }
        return done;
    }
    case WM_PAINT: {
        const LRESULT done = CTreeCtrl::WindowProc(message, wParam, lParam);
        // The dragged items over the control's own picture, where the cursor holds them.
        if (m_dragging && m_dragImage.GetSafeHandle()) {
            HDC dc = ::GetDC(m_hWnd);
            ImageList_Draw(m_dragImage.GetSafeHandle(), 0, dc, m_dragOrigin.x, m_dragOrigin.y, ILD_TRANSPARENT);
            ::ReleaseDC(m_hWnd, dc);
        }
        return done;
    }
    case WM_DESTROY:
        EndDrag(false);
        StopScrollTimer();
        m_selection.clear();
        m_caret = m_anchor = nullptr;
        break;
    default:
        break;
    }
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}
