#include "dyndialog/topics/MControlPermaWnd.h"

#include <algorithm>

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"
#include "platform/win/system/SystemFacts.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

namespace MControls {

namespace {

// The window's rectangle in its parent's client coordinates.
CRect PlacedRect(const CWnd& window)
{
    CRect r;
    window.GetWindowRect(&r);
    if (CWnd* parent = window.GetParent())
        parent->ScreenToClient(&r);
    return r;
}

// How much the frame adds to the client area.
CSize FrameSize(const CWnd& window)
{
    CRect outer, client;
    window.GetWindowRect(&outer);
    window.GetClientRect(&client);
    return CSize(outer.Width() - client.Width(), outer.Height() - client.Height());
}

// Creates the window hidden over the page with a fresh id and the page's control font.
template <class Window>
bool CreateOver(Window& window, MTopicPageBase* page, DWORD style)
{
    if (!page->m_hWnd || !window.Create(style, CRect(0, 0, 100, 100), page, page->GetNextFreeControlID()))
        return false;
    CFont* font = page->GetControlFont();
    window.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
    return true;
}

} // namespace

// ---- the common base ------------------------------------------------------------------

MControlPermaWnd::~MControlPermaWnd()
{
    if (m_window && m_window->m_hWnd)
        m_window->DestroyWindow();
    delete m_window;
}

int MControlPermaWnd::GetMinHeight() const
{
    return 3 * GetParent()->GetDefaultItemHeight();
}

CRect MControlPermaWnd::_WindowRect() const
{
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    return CRect(cell.left + GetParent()->GetLeadingSpace(), int(top), cell.right - 2, int(bottom - 1));
}

void MControlPermaWnd::_ResizeWindow() const
{
    if (!m_window || !m_window->m_hWnd)
        return;
    const CRect target = _WindowRect();
    if (m_window->IsWindowVisible()) {
        if (PlacedRect(*m_window) != target)
            m_window->MoveWindow(&target, TRUE);
        return;
    }
    // Hidden: the client area covers the target exactly, so that it prints there.
    const CSize frame = FrameSize(*m_window);
    m_window->MoveWindow(target.left, target.top, target.Width() + frame.cx, target.Height() + frame.cy, FALSE);
}

void MControlPermaWnd::_PrintWindow(CDC& dc) const
{
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    const CRect clip(cell.left + GetParent()->GetLeadingSpace(), int(top), cell.right, int(bottom - 1));
    const int saved = ::SaveDC(dc.m_hDC);
    ::IntersectClipRect(dc.m_hDC, clip.left, clip.top, clip.right, clip.bottom);
    ::SetViewportOrgEx(dc.m_hDC, clip.left, clip.top, nullptr);
    m_window->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(dc.m_hDC), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    ::RestoreDC(dc.m_hDC, saved);
}

void MControlPermaWnd::Draw(CDC& dc, const MDrawInfo&) const
{
    if (!m_window || !m_window->m_hWnd)
        return;
    _ResizeWindow();
    if (m_window->IsWindowVisible())
        m_window->Invalidate();
    else
        _PrintWindow(dc);
}

bool MControlPermaWnd::StartTracking(UINT message, CPoint point)
{
    if (!m_window || !m_window->m_hWnd)
        return false;
    const CRect target = _WindowRect();
    m_window->MoveWindow(&target, TRUE);
    m_window->ShowWindow(SW_SHOW);
    m_window->SetFocus();
    m_window->SendMessage(message, 0, MAKELPARAM(point.x - target.left, point.y - target.top));
    return true;
}

void MControlPermaWnd::StopTracking()
{
    if (!m_window || !m_window->m_hWnd)
        return;
    m_window->ShowWindow(SW_HIDE);
    CRect outer;
    m_window->GetWindowRect(&outer);
    const CSize frame = FrameSize(*m_window);
    m_window->SetWindowPos(nullptr, 0, 0, outer.Width() + frame.cx, outer.Height() + frame.cy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void MControlPermaWnd::SetReadOnly(bool readOnly)
{
    MControl::SetReadOnly(readOnly);
    if (m_window && m_window->m_hWnd)
        m_window->EnableWindow(!readOnly);
}

void MControlPermaWnd::Invalidate() const
{
    if (m_window && m_window->m_hWnd)
        m_window->Invalidate();
    GetParent()->InvalidateControl(this);
}

void MControlPermaWnd::Invalidate(CRect rect) const
{
    if (m_window && m_window->m_hWnd)
        m_window->InvalidateRect(&rect, TRUE);
    GetParent()->InvalidateControl(this, rect);
}

bool MControlPermaWnd::TraverseControl(UINT key, bool shift, bool control)
{
    if (m_window && m_window->m_hWnd && m_window->IsWindowVisible() && m_window->IsWindowEnabled() && key != VK_TAB)
        return false;
    return GetParent()->OnTraverseControls(key, shift, control);
}

// ---- the list box ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndListBox, CListBox)
ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT(LBN_DBLCLK, OnDoubleClick)
ON_WM_KEYUP()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CWndListBox::OnSelChange()
{
    if (m_page)
        m_page->OnControlValueChanged(IControlNotify::ControlHandle(m_owner));
}

void CWndListBox::OnDoubleClick()
{
    if (m_page)
        m_page->OnItemDoubleClicked(IControlNotify::ControlHandle(m_owner));
}

void CWndListBox::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (key != VK_DELETE) {
        Default();
        return;
    }
    // With no current entry nothing goes, but the owner still hears of the key.
    SendMessage(LB_DELETESTRING, WPARAM(SendMessage(LB_GETCURSEL)));
    (void)repeat;
    (void)flags;
    if (m_page) {
        m_page->OnItemDeleted(IControlNotify::ControlHandle(m_owner));
        m_page->OnControlValueChanged(IControlNotify::ControlHandle(m_owner));
    }
}

void CWndListBox::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    MMenuBuilder builder(&menu, 0);
    auto* page = dynamic_cast<IControlNotify*>(GetParent());
    const IControlNotify::ControlHandle handle(m_owner);
    if (page)
        page->OnBuildContextMenu(handle, builder);
    const UINT picked = TrackControlMenu(*this, menu, point);
    if (page)
        page->OnContextMenuCommand(handle, picked);
}

void CWndListBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || int(item->itemID) < 0 || int(item->itemID) >= GetCount())
        return;
    HDC dc = item->hDC;
    const COLORREF oldText = ::GetTextColor(dc), oldBack = ::GetBkColor(dc);
    COLORREF text = oldText, back = oldBack;
    if (item->itemState & ODS_SELECTED) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    } else if (m_page) {
        m_page->GetItemColors(IControlNotify::ControlHandle(m_owner), item->itemID, text, back);
    }
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, back);
    HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &item->rcItem, brush);
    ::DeleteObject(brush);
    CString label;
    GetText(int(item->itemID), label);
    RECT r = item->rcItem;
    ::DrawTextW(dc, label, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS);
    if (item->itemState & ODS_FOCUS)
        ::DrawFocusRect(dc, &item->rcItem);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

MControlPermaListBox::MControlPermaListBox(MTopicPageBase* page, bool multiSelect, bool ownerDraw)
    : MControlPermaWnd(page)
{
    auto* list = new CWndListBox(this, page);
    m_window = list;
    DWORD style = WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
    if (ownerDraw)
        style |= LBS_OWNERDRAWFIXED;
    if (multiSelect)
        style |= LBS_MULTIPLESEL | LBS_EXTENDEDSEL;
    CreateOver(*list, page, style);
}

bool MControlPermaListBox::Multiple() const
{
    return m_window->m_hWnd && (m_window->GetStyle() & LBS_MULTIPLESEL);
}

int MControlPermaListBox::GetMinHeight() const
{
    const int item = m_window->m_hWnd ? int(m_window->SendMessage(LB_GETITEMHEIGHT)) : 0;
    return item * m_rows;
}

int MControlPermaListBox::_GetIndex(UINT key) const
{
    return IndexOfKey(*m_window, LB_GETCOUNT, LB_GETITEMDATA, key);
}

void MControlPermaListBox::AddItem(const CString& text, UINT key)
{
    if (!m_window->m_hWnd)
        return;
    const int index = int(m_window->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LPCWSTR(text))));
    if (index >= 0)
        m_window->SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(key));
}

void MControlPermaListBox::RemoveItem(UINT key)
{
    const int index = _GetIndex(key);
    if (index >= 0)
        m_window->SendMessage(LB_DELETESTRING, WPARAM(index));
    Invalidate();
}

void MControlPermaListBox::RemoveAllItems()
{
    if (m_window->m_hWnd)
        m_window->SendMessage(LB_RESETCONTENT);
    Invalidate();
}

UINT MControlPermaListBox::GetItemCount()
{
    return m_window->m_hWnd ? UINT(m_window->SendMessage(LB_GETCOUNT)) : 0;
}

bool MControlPermaListBox::SelectItem(UINT key, bool select)
{
    if (!m_window->m_hWnd)
        return false;
    if (Multiple()) {
        const int index = _GetIndex(key);
        if (index < 0)
            return false;
        const bool selected = m_window->SendMessage(LB_GETSEL, WPARAM(index)) > 0;
        if (selected && select)
            return false;
        if (selected || select)
            m_window->SendMessage(LB_SETSEL, WPARAM(select), LPARAM(index));
    } else {
        // An unknown key would reach the list as index -1, which clears the choice.
        const int index = _GetIndex(key);
        if (index < 0)
            return false;
        const int current = int(m_window->SendMessage(LB_GETCURSEL));
        if (current < 0) {
            if (!select)
                return false;
            m_window->SendMessage(LB_SETCURSEL, WPARAM(index));
        } else if (select) {
            if (UINT(m_window->SendMessage(LB_GETITEMDATA, WPARAM(current))) == key)
                return false;
            m_window->SendMessage(LB_SETCURSEL, WPARAM(index));
        } else {
            m_window->SendMessage(LB_SETCURSEL, WPARAM(-1));
        }
    }
    Invalidate();
    return true;
}

UINT MControlPermaListBox::GetSelectedItems(std::vector<UINT>& keys) const
{
    if (!m_window->m_hWnd)
        return 0;
    if (!Multiple()) {
        const int current = int(m_window->SendMessage(LB_GETCURSEL));
        if (current < 0)
            return 0;
        keys.push_back(UINT(m_window->SendMessage(LB_GETITEMDATA, WPARAM(current))));
        return 1;
    }
    const int count = int(m_window->SendMessage(LB_GETSELCOUNT));
    if (count <= 0)
        return 0;
    std::vector<int> indices(static_cast<size_t>(count));
    const int got = int(m_window->SendMessage(LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(indices.data())));
    for (int i = 0; i < got; ++i)
        keys.push_back(UINT(m_window->SendMessage(LB_GETITEMDATA, WPARAM(indices[size_t(i)]))));
    return UINT(std::max(got, 0));
}

void MControlPermaListBox::GetItems(std::vector<UINT>& keys) const
{
    const int n = m_window->m_hWnd ? int(m_window->SendMessage(LB_GETCOUNT)) : 0;
    for (int i = 0; i < n; ++i)
        keys.push_back(UINT(m_window->SendMessage(LB_GETITEMDATA, WPARAM(i))));
}

void MControlPermaListBox::Draw(CDC& dc, const MDrawInfo& info) const
{
    MControlPermaWnd::Draw(dc, info);
    if (m_window->m_hWnd && m_window->SendMessage(LB_GETCOUNT) > 3)
        _DrawScrollBar(dc, info);
}

void MControlPermaListBox::_DrawScrollBar(CDC& dc, const MDrawInfo& info) const
{
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    const int R = cell.right, T = int(top), B = int(bottom);
    HDC hdc = dc.m_hDC;
    HPEN pen = ::CreatePen(PS_SOLID, 1, info.colorText);
    HBRUSH ink = ::CreateSolidBrush(info.colorText);
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(hdc, R - 15, T, R - 2, B - 1);
    ::SelectObject(hdc, ::GetStockObject(LTGRAY_BRUSH));
    const RECT up{R - 15, T, R - 2, T + 14}, down{R - 15, B - 15, R - 2, B - 1};
    ::Rectangle(hdc, up.left, up.top, up.right, up.bottom);
    ::Rectangle(hdc, down.left, down.top, down.right, down.bottom);
    ::SelectObject(hdc, ink);
    int mx = (up.left + up.right) / 2, my = (up.top + up.bottom) / 2;
    const POINT upArrow[] = {{mx, my - 2}, {mx - 2, my}, {mx + 2, my}};
    ::Polygon(hdc, upArrow, 3);
    mx = (down.left + down.right) / 2;
    my = (down.top + down.bottom) / 2;
    const POINT downArrow[] = {{mx, my}, {mx - 2, my - 2}, {mx + 2, my - 2}};
    ::Polygon(hdc, downArrow, 3);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(ink);
    ::DeleteObject(pen);
}

void MControlPermaListBox::OnContextMenu(CPoint point)
{
    if (m_window->m_hWnd)
        m_window->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetParent()->m_hWnd), MAKELPARAM(point.x, point.y));
}

// ---- the rich text box ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWndRichEdit, CRichEditCtrl)
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

MControlPermaRichEdit::MControlPermaRichEdit(MTopicPageBase* page) : MControlPermaWnd(page)
{
    AfxInitRichEdit();
    auto* edit = new CWndRichEdit(this, page);
    m_window = edit;
    CreateOver(*edit, page, WS_CHILD | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE);
}

void MControlPermaRichEdit::Draw(CDC& dc, const MDrawInfo&) const
{
    if (!m_window->m_hWnd)
        return;
    CRect r;
    GetParent()->GetRectControl(this, r);
    r.left += GetParent()->GetLeadingSpace();
    HDC hdc = dc.m_hDC;
    const int saved = ::SaveDC(hdc);
    ::IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
    ::SetViewportOrgEx(hdc, r.left, r.top, nullptr);
    HDC attribute = dc.m_hAttribDC ? dc.m_hAttribDC : hdc;
    const int cx = int(int64_t(::GetDeviceCaps(attribute, HORZSIZE)) * 1440 / std::max(1, ::GetDeviceCaps(attribute, LOGPIXELSX)));
    const int cy = int(int64_t(::GetDeviceCaps(attribute, VERTSIZE)) * 1440 / std::max(1, ::GetDeviceCaps(attribute, LOGPIXELSY)));
    FORMATRANGE range{};
    range.hdc = hdc;
    range.hdcTarget = hdc;
    range.rc = RECT{0, 0, cx, cy};
    range.rcPage = RECT{0, 0, cx, cy};
    range.chrg = CHARRANGE{0, -1};
    m_window->SendMessage(EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    CRect client;
    m_window->GetClientRect(&client);
    m_window->SendMessage(EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&client));
    m_window->SendMessage(EM_FORMATRANGE, FALSE, 0);
    ::RestoreDC(hdc, saved);
}

} // namespace MControls
