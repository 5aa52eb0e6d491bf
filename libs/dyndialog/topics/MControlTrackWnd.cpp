#include "dyndialog/topics/MControlTrackWnd.h"

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/Format.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace MControls {

CWnd* MControlTrackWnd::mgp_window = nullptr;

bool MControlTrackWnd::StartTracking(UINT, CPoint)
{
    _CreateWindow();
    _PositionWindow();
    if (!mgp_window)
        return true;
    CFont* font = GetParent()->GetControlFont();
    mgp_window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
    mgp_window->SetFocus();
    return true;
}

void MControlTrackWnd::StopTracking()
{
    if (!mgp_window)
        return;
    // Cleared first: the box commits on the focus loss its destruction causes and tells the
    // page, which must find no box to stop again.
    auto* window = static_cast<CWndTrackEditBase*>(mgp_window);
    mgp_window = nullptr;
    CWndTrackEditBase::DestroyAndDelete(window);
}

CRect MControlTrackWnd::ValueCell() const
{
    MTopicPageBase* page = GetParent();
    CRect cell;
    page->GetRectControl(this, cell);
    CRect client;
    if (page->m_hWnd)
        page->GetClientRect(&client);
    cell.right = client.Width() - page->GetUnitsColumnWidth();
    return cell;
}

void MControlTrackWnd::_PositionWindow()
{
    if (!mgp_window)
        return;
    CRect cell = ValueCell();
    cell.left += GetParent()->GetLeadingSpace() - 1;
    cell.right -= 1;
    mgp_window->MoveWindow(cell.left, cell.top, cell.Width(), cell.Height(), TRUE);
}

void MControlTrackWnd::Forward(UINT message, UINT flags, CPoint point)
{
    if (!mgp_window || !mgp_window->m_hWnd)
        return;
    GetParent()->ClientToScreen(&point);
    mgp_window->ScreenToClient(&point);
    mgp_window->SendMessage(message, flags, MAKELPARAM(point.x, point.y));
}

void MControlTrackWnd::OnContextMenu(CPoint point)
{
    if (mgp_window && mgp_window->m_hWnd)
        mgp_window->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(mgp_window->m_hWnd),
                                MAKELPARAM(point.x, point.y));
}

template <class T>
void MControlTrackWndEdit<T>::SetValue(T value)
{
    m_value = value;
    Invalidate();
}

template <class T>
void MControlTrackWndEdit<T>::OnValueChanged(T value)
{
    m_value = value;
    GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

template <class T>
void MControlTrackWndEdit<T>::OnValueChanging(T value)
{
    if (value == m_value)
        return;
    m_value = value;
    GetParent()->OnControlValueChanging(IControlNotify::ControlHandle(this));
}

template <class T>
void MControlTrackWndEdit<T>::_GetValueAsString(CString& out, T value)
{
    if constexpr (std::is_same_v<T, CString>)
        out = value;
    else if constexpr (std::is_same_v<T, MUnsignedReal>)
        out = hvn::win::FormatW(L"%.4f", value.value).c_str();
    else if constexpr (std::is_floating_point_v<T>)
        out = hvn::win::FormatW(L"%.4f", double(value)).c_str();
    else if constexpr (std::is_signed_v<T>)
        out = hvn::win::FormatW(L"%d", int(value)).c_str();
    else
        out = hvn::win::FormatW(L"%u", unsigned(value)).c_str();
}

template <class T>
void MControlTrackWndEdit<T>::Draw(CDC& dc, const MDrawInfo&) const
{
    CRect cell = ValueCell();
    cell.left += GetParent()->GetLeadingSpace();
    const CString text = GetValueAsString();
    RECT r = cell;
    ::DrawTextW(dc.m_hDC, text, -1, &r, DT_SINGLELINE);
}

template <class T>
bool MControlTrackWndEdit<T>::TraverseControl(UINT key, bool shift, bool control)
{
    if (mgp_window) {
        if (key == VK_TAB && !control)
            return GetParent()->OnTraverseControls(VK_TAB, shift, false);
        return false;
    }
    return GetParent()->OnTraverseControls(key, shift, control);
}

template <class T>
void MControlTrackWndEdit<T>::_CreateWindow()
{
    auto* window = new CWndTrackEdit<T>(this);
    if (!window->Create(GetParent(), MTopicPageBase::kFixedControlId, false)) {
        delete window;
        return;
    }
    mgp_window = window;
    window->SetValue(m_value);
}

template class MControlTrackWndEdit<short>;
template class MControlTrackWndEdit<unsigned short>;
template class MControlTrackWndEdit<int>;
template class MControlTrackWndEdit<unsigned int>;
template class MControlTrackWndEdit<float>;
template class MControlTrackWndEdit<double>;
template class MControlTrackWndEdit<MUnsignedReal>;
template class MControlTrackWndEdit<CString>;

} // namespace MControls
