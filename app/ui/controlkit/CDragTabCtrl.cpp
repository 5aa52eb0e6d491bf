/*
 * Keeps a tab strip readable when its titles do not fit, and tracks the dragging of a tab along
 * it. With ellipsis on, the untrimmed titles live in m_full_titles and a tab's item parameter is
 * its index there, so insertion, deletion and GetFullTitle must agree on that numbering.
 * _AdjustTabs puts the full titles back, trims them to the present width and renews the tooltips;
 * insertions, deletions, resizing and selection changes lead to it. A drag starts in
 * OnLButtonDown, follows the pointer through OnMouseMove and _DrawIndicator, and ends in
 * OnLButtonUp.
 */
#include "ui/controlkit/CDragTabCtrl.h"

#include "platform/mfc/CDocView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/CommCtrl.h"
#include "platform/win/window/Input.h"
#include "ui/controlkit/CDialogBarEx.h"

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

CDragTabCtrl::~CDragTabCtrl()
{
    // The tooltip window may be gone already, so the handle is tested before the window is
    // destroyed; the object itself is freed by its unique_ptr.
    if (m_tool_tips && m_tool_tips->m_hWnd)
        m_tool_tips->DestroyWindow();
}

LRESULT CDragTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CGradientTabCtrl::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- items and titles

LONG CDragTabCtrl::InsertItem(int index, TCITEMW* item)
{
    const LONG at = CGradientTabCtrl::InsertItem(index, item);
    // A negative index means the control refused the tab. Recording a title then would leave an
    // entry in m_full_titles that belongs to no tab.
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
    // With ellipsis on, the caller's param does not survive: _OnInsertItem replaces it with the
    // index of the title.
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
    // Titles of the later tabs keep their places: the parameters say where they are.
    TCITEMW item{};
    // The parameter has to be read before the deletion, because afterwards this index names the
    // next tab or none.
    item.mask = TCIF_PARAM;
    GetItem(index, &item);
    const BOOL done = CGradientTabCtrl::DeleteItem(index);
    if (done && m_ellipsis) {
        const size_t gone = size_t(item.lParam);
        if (gone < m_full_titles.size())
            m_full_titles.erase(m_full_titles.begin() + std::ptrdiff_t(gone));
        // Parameters above the erased entry move down by one with the titles. If A, B are added
        // and then C at the front, the titles are A, B, C and the tabs read C=2, A=0, B=1;
        // deleting A leaves titles B, C and the tabs C=1, B=0.
        for (int i = 0; i < GetItemCount(); ++i) {
            TCITEMW other{};
            other.mask = TCIF_PARAM;
            GetItem(i, &other);
            if (size_t(other.lParam) > gone) {
                other.lParam -= 1;
                SetItem(i, &other);
            }
        }
        _AdjustTabs();
    }
    return done;
}

int CDragTabCtrl::SetCurSel(int index)
{
    const int previous = CGradientTabCtrl::SetCurSel(index);
    // Selecting a tab from code sends no TCN_SELCHANGE, so OnSelChange does not cover this path.
    // The new selection gets its full title back and the earlier one may now be trimmed.
    if (m_ellipsis)
        _AdjustTabs();
    return previous;
}

void CDragTabCtrl::_OnInsertItem(int index)
{
    if (!m_ellipsis)
        return;
    // Titles are recorded on insertion and under the ellipsis flag alone, so AllowEllipsis(true)
    // belongs before the first tab. The new title goes to the end of the vector whatever the tab's
    // position, and the parameter must be set before _AdjustTabs, which looks titles up through
    // it.
    m_full_titles.push_back(_GetItemText(index));
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    item.lParam = LPARAM(m_full_titles.size() - 1);
    SetItem(index, &item);
    _AdjustTabs();
}

CString CDragTabCtrl::GetFullTitle(int index) const
{
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // Without a usable index the shown text stands in for the full title, which also covers a
    // parameter that lies beyond the recorded titles.
    if (!m_ellipsis || !GetItem(index, &item) || size_t(item.lParam) >= m_full_titles.size())
        return _GetItemText(index);
    return m_full_titles[size_t(item.lParam)];
}

void CDragTabCtrl::_SetItemText(int index, const CString& text)
{
    wchar_t buffer[kTextBuffer] = {};
    // One unit less than the buffer is copied, so the zero from the initialisation still ends a
    // text of 255 or more characters.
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
    // If the index has no tab, the rectangle stays zero and the width is 0.
    GetItemRect(index, &r);
    return r.right - r.left;
}

void CDragTabCtrl::AllowEllipsis(bool allow)
{
    m_ellipsis = allow;
    if (m_hWnd)
        SendMessage(kSetMinTabWidth, 0, allow ? kEllipsisMinTabWidth : kPlainMinTabWidth);
    // Just the object is made here; its window waits for _AdjustTabs, which runs once this control
    // has a window to own it.
    if (allow && !m_tool_tips)
        m_tool_tips = std::make_unique<CToolTipCtrl>();
}

void CDragTabCtrl::_AdjustTabs()
{
    const int count = GetItemCount();
    if (count == 0 || !m_hWnd)
        return;
    int widest = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        // Trimming starts from the full titles each time. Measuring texts already cut would keep
        // them short after the control has grown wider.
        _SetItemText(i, GetFullTitle(i));
        const int w = TabWidth(i);
        widest = std::max(widest, w);
        total += w;
    }
    CRect client;
    GetClientRect(&client);
    const int room = client.Width() - 4;
    const int selected = GetCurSel();
    if (total > room) {
        // Tabs at least as wide as the current limit lose one character per pass until the total
        // fits, so the longest titles shrink first. The selected tab is left out. When a pass
        // changes nothing the limit drops by 2, and below 10 the loop gives up, which guarantees
        // an end even if the tabs cannot fit.
        while (total >= room && widest >= 10) {
            bool changed = false;
            for (int i = 0; i < count && total >= room; ++i) {
                if (i == selected || TabWidth(i) < widest)
                    continue;
                std::wstring text(_GetItemText(i).GetString());
                // The dots of an earlier pass come off before the next character does: "Bracket"
                // becomes "Bracke..", then "Brack..". A title down to one character is left alone.
                if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"..") == 0)
                    text.erase(text.size() - 2);
                if (text.size() <= 1)
                    continue;
                text.pop_back();
                text += L"..";
                const int before = TabWidth(i);
                _SetItemText(i, text.c_str());
                // The real change in width is added, since the control's minimum tab width can
                // keep a shorter text from narrowing the tab.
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
        // The tool from the previous call is removed first, so that a tab does not collect several
        // tools with old rectangles. Tool ids are the tab index plus one, which keeps 0 out of
        // use.
        m_tool_tips->DelTool(this, UINT_PTR(i + 1));
        m_tool_tips->AddTool(this, GetFullTitle(i), &r, UINT_PTR(i + 1));
    }
    m_tool_tips->Activate(TRUE);
}

BOOL CDragTabCtrl::PreTranslateMessage(MSG* msg)
{
    // The tooltip control learns of mouse movement over the tabs from the messages relayed here;
    // without them it would not pop up.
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
    if (m_ellipsis)
        _AdjustTabs();
    return FALSE; // the parent hears it too
}

// ---------------------------------------------------------------- dragging

bool CDragTabCtrl::IsInMinimisedDockedBox() const
{
    CWnd* parent = GetParent();
    auto* bar = parent ? dynamic_cast<CDialogBarEx*>(parent) : nullptr;
    // A parent of another type, or no parent, counts as not minimised, so it does not block
    // dragging.
    return bar && bar->IsMinimized() && !bar->IsFloating();
}

void CDragTabCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // The selection is read before the base class handles the press, which may change it.
    // Comparing it with the pressed tab tells whether that tab was already selected, the condition
    // for a drag unless m_allow_direct_drag is set.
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
        SetCapture();
        m_dragging = true;
        // Both indexes must be set before _DrawIndicator, which keeps the old destination when the
        // pointer is over no tab.
        m_src_index = m_dest_index = pressed;
        _DrawIndicator(point.x, point.y);
        if (CWnd* box = GetParent()) {
            CRect r;
            box->GetWindowRect(&r);
            m_box_size = r.Size();
        }
    }
    // The parent gets its NM_CLICK after every press, whether or not a drag has begun.
    if (CWnd* parent = GetParent()) {
        NMHDR header{m_hWnd, UINT_PTR(GetDlgCtrlID()), UINT(NM_CLICK)};
        parent->SendMessage(WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
    }
}

void CDragTabCtrl::_DrawIndicator(int x, int y)
{
    const int count = GetItemCount();
    if (count > 0) {
        RECT first{};
        GetItemRect(0, &first);
        // The hit test uses the top of the first tab, so the pointer's height within the control
        // does not matter.
        y = first.top;
    }
    TCHITTESTINFO hit{CPoint(x, y), 0};
    const int tab = HitTest(&hit);
    if (tab < 0) {
        // A destination equal to the count, left by the right half of the last tab, has no
        // rectangle to read, so it steps back to the last tab.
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
    // The destination is an insertion place from 0 to the count. For tab 1 spanning 50 to 110, x =
    // 60 marks 50 to 52 and gives 1, while x = 85 is past the middle at 80, marks 108 to 110 and
    // gives 2.
    if (tab >= 0 && x >= (r.left + r.right) / 2) {
        mark = CRect(r.right - 2, r.top, r.right, r.bottom);
        m_dest_index += 1;
    }
    if (mark != m_indicator) {
        if (CWnd* parent = GetParent(); parent && !m_indicator.IsRectEmpty()) {
            // The old mark is converted through screen coordinates, because the parent's
            // InvalidateRect expects the parent's own client coordinates.
            CRect old = m_indicator;
            ClientToScreen(&old);
            parent->ScreenToClient(&old);
            parent->InvalidateRect(&old, TRUE);
        }
        m_indicator = mark;
    }
    CClientDC dc(this);
    dc.FillSolidRect(&m_indicator, ::GetSysColor(COLOR_HOTLIGHT));
}

void CDragTabCtrl::OnMouseMove(UINT flags, CPoint point)
{
    CGradientTabCtrl::OnMouseMove(flags, point);
    if (!m_dragging)
        return;
    CRect client;
    GetClientRect(&client);
    // Capture delivers moves from outside the control too; they leave the mark and the destination
    // as they were.
    if (client.PtInRect(point))
        _DrawIndicator(point.x, point.y);
}

void CDragTabCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // The base class sees the release only when no drag is on. After a drag the mark is wiped and
    // emptied, while m_src_index and m_dest_index keep their last values.
    if (!m_dragging) {
        CGradientTabCtrl::OnLButtonUp(flags, point);
        return;
    }
    ::ReleaseCapture();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    m_dragging = false;
    if (CWnd* parent = GetParent(); parent && !m_indicator.IsRectEmpty()) {
        CRect old = m_indicator;
        ClientToScreen(&old);
        parent->ScreenToClient(&old);
        parent->InvalidateRect(&old, TRUE);
    }
    m_indicator.SetRectEmpty();
}
