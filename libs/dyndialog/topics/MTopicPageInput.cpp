#include "dyndialog/topics/MTopicPageBase.h"

#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"

using MControls::IControl;
using MControls::MTopic;

namespace MControls {

void MTopic::OnLButtonDown(UINT, CPoint point)
{
    if (!m_image)
        return;
    MTopicPageBase* page = GetParent();
    const int left = page->GetDefaultItemHeight() + page->GetLabelColumnWidth() + 1;
    long top = 0, bottom = 0;
    GetTopBottom(top, bottom);
    if (point.x > left && point.x < left + m_cellSize.cx && point.y > top && point.y < top + m_cellSize.cy)
        page->OnTopicButtonClicked();
}

} // namespace MControls

namespace {

MTopic* AsTopic(IControl* control)
{
    return dynamic_cast<MTopic*>(control);
}

bool Inside(const IControl* control, const CPoint& point)
{
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    return top < point.y && point.y < bottom;
}

} // namespace

IControl* MTopicPageBase::HitIn(const std::vector<MTopic*>& topics, CPoint& point)
{
    for (MTopic* topic : topics) {
        if (!topic->IsVisible())
            continue;
        if (Inside(topic, point))
            return topic;
        if (!topic->IsExpanded())
            continue;
        if (!topic->SubTopics().empty()) {
            if (IControl* hit = _GetControlAtSubTopic(point, topic))
                return hit;
            continue;
        }
        for (IControl* control : topic->Controls())
            if (control->IsVisible() && Inside(control, point))
                return control;
    }
    return nullptr;
}

IControl* MTopicPageBase::_GetControlAtSubTopic(CPoint& point, MTopic* topic)
{
    return HitIn(topic->SubTopics(), point);
}

IControl* MTopicPageBase::_GetControlAt(CPoint& point)
{
    return HitIn(m_topics, point);
}

void MTopicPageBase::_SelectControlAt(CPoint point)
{
    IControl* hit = _GetControlAt(point);
    if (hit != m_selected)
        _SelectControl(hit);
    else if (m_active && point.x < m_rowHeight + m_labelWidth + 1)
        _StopTracking();
}

bool MTopicPageBase::InValueColumn(const IControl* control, CPoint point) const
{
    const int left = control->HasLabel() ? m_rowHeight + m_labelWidth + 1 : m_rowHeight + 2;
    const int right = int(m_client.right) - m_unitsWidth;
    return left + 1 < point.x && point.x < right - 1;
}

bool MTopicPageBase::SetToFocus(ControlHandle control)
{
    IControl* k = control.Get();
    if (!k || k->IsReadOnly())
        return false;
    if (m_active)
        m_active->StopTracking();
    m_selected = k;
    const bool started = k->StartTracking(0, CPoint(0, 0));
    m_active = started ? k : nullptr;
    if (m_hWnd)
        CWnd::InvalidateRect(nullptr, TRUE);
    return started;
}

void MTopicPageBase::ToggleTopic(MTopic* topic)
{
    topic->SetExpanded(!topic->IsExpanded());
    for (IControl* control : topic->Controls())
        control->SetVisible(topic->IsExpanded());
    OnTopicExpanded(TopicHandle(topic));
    InvalidateAll();
}

void MTopicPageBase::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    m_lastMouse = point;
    _SelectControlAt(point);
    if (!m_selected)
        return;
    if (InValueColumn(m_selected, point) && _StartTracking(m_selected, WM_LBUTTONDOWN, point, false))
        return;
    m_selected->OnLButtonDown(flags, point);
}

void MTopicPageBase::OnLButtonUp(UINT flags, CPoint point)
{
    SetFocus();
    _SelectControlAt(point);
    if (MTopic* topic = AsTopic(m_selected)) {
        if (topic->GetExpandBox().PtInRect(point))
            ToggleTopic(topic);
    } else if (m_selected) {
        m_selected->OnLButtonUp(flags, point);
    }
}

void MTopicPageBase::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (MTopic* topic = AsTopic(m_selected)) {
        if (!topic->GetExpandBox().PtInRect(point))
            ToggleTopic(topic);
    } else if (m_selected) {
        m_selected->OnLButtonDblClk(flags, point);
    }
}

void MTopicPageBase::OnRButtonDown(UINT flags, CPoint point)
{
    _SelectControlAt(point);
    if (m_selected)
        m_selected->OnRButtonDown(flags, point);
}

void MTopicPageBase::OnRButtonUp(UINT flags, CPoint point)
{
    _SelectControlAt(point);
    if (m_selected && InValueColumn(m_selected, point) && _StartTracking(m_selected, WM_RBUTTONUP, point, false))
        return;
    if (m_selected)
        m_selected->OnRButtonUp(flags, point);
    Default();
}

void MTopicPageBase::OnMouseMove(UINT flags, CPoint point)
{
    if (flags & MK_LBUTTON) {
        const long delta = m_lastMouse.y - point.y;
        m_lastMouse = point;
        _DoScroll(delta);
    }
    if (m_selected)
        m_selected->OnMouseMove(flags, point);
}

BOOL MTopicPageBase::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    const HWND focus = ::GetFocus();
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
        return FALSE;
    if (m_selected && !m_active) {
        ScreenToClient(&point);
        m_selected->OnMouseWheel(flags, delta, point);
    }
    return TRUE;
}

void MTopicPageBase::OnContextMenu(CWnd*, CPoint point)
{
    if (point.x == -1 && point.y == -1)
        ::GetCursorPos(&point);
    if (m_active)
        m_active->OnContextMenu(point);
}

bool MTopicPageBase::_OnTraverseControls(UINT key, bool shift, bool control)
{
    if (!m_selected || m_selected->IsReadOnly())
        return OnTraverseControls(key, shift, control);
    return m_selected->TraverseControl(key, shift, control);
}

void MTopicPageBase::_EnsureVisible(IControl* control)
{
    if (!control || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    long top = 0, bottom = 0;
    control->GetTopBottom(top, bottom);
    if (top < client.top)
        _DoScroll(long(client.top) - top);
    else if (bottom - 1 > client.bottom)
        _DoScroll(long(client.bottom) - (bottom - 1));
    _RecalcLayout();
}

BOOL MTopicPageBase::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd || !msg || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return CWnd::PreTranslateMessage(msg);
    if (msg->message >= WM_MOUSEMOVE && msg->message <= 0x20C && m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    if (msg->message == WM_MOUSEWHEEL) {
        const short delta = short(HIWORD(msg->wParam));
        if (!m_active) {
            _DoScroll(long(delta) * 25 / 120);
            return TRUE;
        }
        if (m_selected) {
            CPoint point(short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam)));
            ScreenToClient(&point);
            return m_active->OnMouseWheel(UINT(LOWORD(msg->wParam)), delta, point);
        }
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN && IsWindowVisible()) {
        const UINT key = UINT(msg->wParam);
        switch (key) {
        case VK_TAB:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            const bool shift = ::GetAsyncKeyState(VK_SHIFT) < 0, control = ::GetAsyncKeyState(VK_CONTROL) < 0;
            if (_OnTraverseControls(key, shift, control))
                return TRUE;
            [[fallthrough]];
        }
        case VK_SPACE:
            if (m_selected && !m_selected->IsReadOnly() && m_selected->OnSpaceKey())
                return TRUE;
            break;
        default: break;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}
