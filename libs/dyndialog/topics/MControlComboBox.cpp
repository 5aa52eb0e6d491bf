#include "dyndialog/topics/MControlComboBox.h"

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/gdi/RasterDC.h"

namespace MControls {

BEGIN_MESSAGE_MAP(CWndComboBox, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

void CWndComboBox::OnSelChange()
{
    if (m_page)
        m_page->OnControlValueChanged(IControlNotify::ControlHandle(m_owner));
}

void CWndComboBox::OnCloseUp()
{
    m_owner->StopTracking();
}

MControlComboBox::MControlComboBox(MTopicPageBase* page, unsigned long style)
    : MControl(page), m_window(new CWndComboBox(this, page))
{
    const DWORD windowStyle = (DWORD(style) & ~DWORD(WS_VISIBLE)) | WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
    if (page->m_hWnd)
        m_window->Create(windowStyle, CRect(0, 0, 100, 100), page, page->GetNextFreeControlID());
    if (m_window->m_hWnd) {
        CFont* font = page->GetControlFont();
        m_window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
    }
}

MControlComboBox::~MControlComboBox()
{
    if (m_window->m_hWnd)
        m_window->DestroyWindow();
    delete m_window;
}

int MControlComboBox::_GetIndex(UINT key) const
{
    return IndexOfKey(*m_window, CB_GETCOUNT, CB_GETITEMDATA, key);
}

void MControlComboBox::AddItem(const CString& text, UINT key)
{
    if (!m_window->m_hWnd)
        return;
    const int index = int(m_window->SendMessage(CB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(LPCWSTR(text))));
    if (index >= 0)
        m_window->SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(key));
}

void MControlComboBox::RemoveItem(UINT key)
{
    const int index = _GetIndex(key);
    if (index >= 0)
        m_window->SendMessage(CB_DELETESTRING, WPARAM(index));
    Invalidate();
}

void MControlComboBox::RemoveAllItems()
{
    if (m_window->m_hWnd)
        m_window->SendMessage(CB_RESETCONTENT);
    Invalidate();
}

UINT MControlComboBox::GetItemCount()
{
    return m_window->m_hWnd ? UINT(m_window->SendMessage(CB_GETCOUNT)) : 0;
}

bool MControlComboBox::SelectItem(UINT key, bool)
{
    if (!m_window->m_hWnd)
        return false;
    const int index = _GetIndex(key);
    if (index == int(m_window->SendMessage(CB_GETCURSEL)))
        return false;
    m_window->SendMessage(CB_SETCURSEL, WPARAM(index));
    Invalidate();
    return true;
}

UINT MControlComboBox::GetSelectedItems(std::vector<UINT>& keys) const
{
    const int current = m_window->m_hWnd ? int(m_window->SendMessage(CB_GETCURSEL)) : -1;
    if (current < 0)
        return 0;
    keys.push_back(UINT(m_window->SendMessage(CB_GETITEMDATA, WPARAM(current))));
    return UINT(keys.size());
}

void MControlComboBox::SetItemKey(UINT key, UINT newKey)
{
    const int index = _GetIndex(key);
    if (index >= 0)
        m_window->SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(newKey));
    Invalidate();
}

void MControlComboBox::Draw(CDC& dc, const MDrawInfo& info) const
{
    MTopicPageBase* page = GetParent();
    CRect cell;
    page->GetRectControl(this, cell);
    CString text;
    const int current = m_window->m_hWnd ? int(m_window->SendMessage(CB_GETCURSEL)) : -1;
    if (current >= 0)
        m_window->GetLBText(current, text);
    RECT r{cell.left + page->GetLeadingSpace(), cell.top, cell.right, cell.bottom};
    ::DrawTextW(dc.m_hDC, text, -1, &r, DT_SINGLELINE);
    const CRect square(cell.right - cell.Height(), cell.top, cell.right, cell.bottom);
    _DrawArrow(dc, info, square);
}

void MControlComboBox::_DrawArrow(CDC& dc, const MDrawInfo&, const CRect& square) const
{
    HDC hdc = dc.m_hDC;
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0x77, 0x77, 0x77));
    HBRUSH face = ::CreateSolidBrush(RGB(0xEE, 0xEE, 0xEE));
    HBRUSH dark = ::CreateSolidBrush(RGB(0x77, 0x77, 0x77));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, face);
    ::RoundRect(hdc, square.left, square.top, square.right, square.bottom, 6, 6);
    ::SelectObject(hdc, dark);
    const int cx = (square.left + square.right) / 2, cy = (square.top + square.bottom) / 2;
    const POINT triangle[] = {{cx, cy}, {cx - 2, cy - 2}, {cx + 2, cy - 2}};
    ::Polygon(hdc, triangle, 3);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(dark);
    ::DeleteObject(face);
    ::DeleteObject(pen);
}

bool MControlComboBox::StartTracking(UINT, CPoint)
{
    if (!m_window->m_hWnd)
        return false;
    CRect cell;
    GetParent()->GetRectControl(this, cell);
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    m_window->MoveWindow(cell.left, cell.top, cell.Width(), int(bottom - top - 1), TRUE);
    m_window->ShowWindow(SW_SHOW);
    m_window->SetFocus();
    m_window->SendMessage(CB_SHOWDROPDOWN, TRUE);
    return true;
}

void MControlComboBox::StopTracking()
{
    if (m_window->m_hWnd)
        m_window->ShowWindow(SW_HIDE);
}

bool MControlComboBox::TraverseControl(UINT key, bool shift, bool control)
{
    if (key == 9)
        return GetParent()->OnTraverseControls(key, shift, control);
    return false;
}

} // namespace MControls
