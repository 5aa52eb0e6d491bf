#include "dyndialog/topics/MControl.h"

#include "dyndialog/topics/CWndTrackEdit.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/controls/Menu.h"
#include "platform/win/window/Input.h"

namespace MControls {

CWnd* MControl::mgp_label_window = nullptr;

UINT IItemContainer::GetSelectedItem()
{
    std::vector<UINT> keys;
    GetSelectedItems(keys);
    return keys.empty() ? kNoItem : keys.front();
}

MControl::MControl(MTopicPageBase* page)
    : m_colorText(page->GetControlColorText()), m_colorBack(page->GetControlColorBack()), m_page(page)
{
}

void MControl::EraseBackGround(CDC& dc, const MDrawInfo& info) const
{
    dc.FillSolidRect(&info.rect, info.colorBack);
}

int MControl::GetMinHeight() const
{
    return m_page->GetDefaultItemHeight();
}

bool MControl::TraverseControl(UINT key, bool shift, bool control)
{
    return m_page->OnTraverseControls(key, shift, control);
}

void MControl::Invalidate() const
{
    m_page->InvalidateControl(this);
}

void MControl::Invalidate(CRect rect) const
{
    if (m_page->m_hWnd)
        m_page->InvalidateRect(&rect, TRUE);
}

bool MControl::_IsSelected() const
{
    return m_page->IsSelected(this);
}

bool MControl::_IsActive() const
{
    return m_page->IsActive(this);
}

bool MControl::StartLabelTracking(UINT, CPoint)
{
    SetLabelBeingEdited(true);
    _CreateLabelWindow();
    _PositionLabelWindow();
    if (!mgp_label_window)
        return true;
    CFont* font = m_page->GetControlFont();
    mgp_label_window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
    mgp_label_window->SetFocus();
    return true;
}

void MControl::_CreateLabelWindow()
{
    CString label = m_label;
    label.Replace(L"\r\n", L"\n");
    label.Replace(L"\n", L"\r\n");
    m_label = label;
    auto* window = new CWndTrackEditLabels(this);
    if (!window->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(0, 0, 100, 100), m_page,
                        MTopicPageBase::kFixedControlId)) {
        delete window;
        return;
    }
    window->SetWindowText(label);
    mgp_label_window = window;
}

void MControl::_PositionLabelWindow()
{
    if (!mgp_label_window)
        return;
    const int height = m_page->GetDefaultItemHeight();
    const long left = height + 2 + m_indent + m_page->GetLeadingSpace() - 1;
    const long right = height + m_page->GetLabelColumnWidth() + 1 - 1;
    const long top = m_top, bottom = m_bottom - 1;
    mgp_label_window->MoveWindow(int(left), int(top), int(right - left), int(bottom - top), TRUE);
}

void MControl::OnLabelChanged(CString label)
{
    m_label = label;
    m_page->OnControlValueChanged(IControlNotify::ControlHandle(this));
    Invalidate();
}

void MControl::StopLabelTracking()
{
    if (!mgp_label_window)
        return;
    // Cleared first: destroying the focused box makes it lose the focus and tell the page
    // once more, which must find no label window to stop again.
    auto* window = static_cast<CWndTrackEditLabels*>(mgp_label_window);
    mgp_label_window = nullptr;
    SetLabelBeingEdited(false);
    CWndTrackEditLabels::DestroyAndDelete(window);
}

UINT TrackControlMenu(CWnd& window, CMenu& menu, CPoint point)
{
    if (point.x == -1 && point.y == -1)
        GetCursorPos(&point);
    const UINT picked = UINT(::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                              point.x, point.y, 0, window.m_hWnd, nullptr));
    menu.DestroyMenu();
    return picked;
}

int IndexOfKey(const CWnd& window, UINT countMessage, UINT dataMessage, UINT key)
{
    if (!window.m_hWnd)
        return -1;
    const int n = int(window.SendMessage(countMessage));
    for (int i = 0; i < n; ++i)
        if (UINT(window.SendMessage(dataMessage, WPARAM(i))) == key)
            return i;
    return -1;
}

} // namespace MControls
