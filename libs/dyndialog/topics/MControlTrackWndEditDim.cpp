#include "dyndialog/topics/MControlTrackWndEditDim.h"

#include <cmath>

#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiText.h"
#include "platform/win/window/Input.h"

namespace MControls {

namespace {

template <class T>
double AsDouble(T value)
{
    if constexpr (std::is_same_v<T, MUnsignedReal>)
        return value.value;
    else
        return double(value);
}

} // namespace

template <class T, int N>
MControlTrackWndEditDim<T, N>::MControlTrackWndEditDim(MTopicPageBase* page, bool normalised)
    : MControlTrackWndEdit<T>(page), m_normalised(normalised)
{
}

template <class T, int N>
T MControlTrackWndEditDim<T, N>::GetValue(int index) const
{
    return index >= 0 && index < N ? m_values[index] : T();
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::SetValue(T value, int index)
{
    if (index < 0 || index >= N)
        return;
    m_values[index] = value;
    MControlTrackWndEdit<T>::SetValue(value);
}

template <class T, int N>
CRect MControlTrackWndEditDim<T, N>::_ControlRect() const
{
    CRect rect;
    this->GetParent()->GetRectControl(this, rect);
    return rect;
}

template <class T, int N>
int MControlTrackWndEditDim<T, N>::_GetNumPixelsPerField() const
{
    const CRect rect = _ControlRect();
    return (rect.right - this->GetParent()->GetLeadingSpace() - rect.left) / N;
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::Draw(CDC& dc, const MDrawInfo&) const
{
    const CRect rect = _ControlRect();
    const int lead = this->GetParent()->GetLeadingSpace();
    const int w = _GetNumPixelsPerField();
    for (int i = 0; i < N; ++i) {
        CString text;
        MControlTrackWndEdit<T>::_GetValueAsString(text, m_values[i]);
        RECT r{rect.left + lead + i * w, rect.top, rect.left + lead + (i + 1) * w, rect.bottom};
        ::DrawTextW(dc.m_hDC, text, -1, &r, DT_SINGLELINE);
    }
}

template <class T, int N>
bool MControlTrackWndEditDim<T, N>::StartTracking(UINT message, CPoint point)
{
    const bool wasStarting = m_starting;
    m_starting = true;
    StopTracking();
    const int w = _GetNumPixelsPerField();
    const int at = w > 0 ? (point.x - _ControlRect().left) / w : 0;
    m_index = at < 0 ? 0 : (at >= N ? N - 1 : at);
    MControlTrackWndEdit<T>::SetValue(m_values[m_index]);
    MControlTrackWnd::StartTracking(message, point);
    m_starting = wasStarting;
    return true;
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::_PositionWindow()
{
    CWnd* box = MControlTrackWnd::mgp_window;
    if (!box)
        return;
    const CRect rect = _ControlRect();
    const int w = _GetNumPixelsPerField();
    const int left = rect.left + this->GetParent()->GetLeadingSpace() - 1 + m_index * w;
    box->MoveWindow(left, rect.top, w - 1, rect.Height(), TRUE);
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::StopTracking()
{
    MControlTrackWnd::StopTracking();
    if (!m_starting && m_changed)
        this->GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::OnValueChanged(T value)
{
    m_values[m_index] = value;
    MControlTrackWndEdit<T>::SetValue(value);
    m_changed = true;
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::OnValueChanging(T value)
{
    if (value == m_values[m_index])
        return;
    m_values[m_index] = value;
    MControlTrackWndEdit<T>::SetValue(value);
    this->GetParent()->OnControlValueChanging(IControlNotify::ControlHandle(this));
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::_Normalise()
{
    double sum = 0;
    for (const T& v : m_values)
        sum += AsDouble(v) * AsDouble(v);
    const double length = std::sqrt(sum);
    if (length == 0)
        return;
    for (T& v : m_values) {
        if constexpr (std::is_integral_v<T>)
            v = T(v / T(length));
        else
            v = T(AsDouble(v) / length);
    }
    MControlTrackWndEdit<T>::SetValue(m_values[m_index]);
}

template <class T, int N>
void MControlTrackWndEditDim<T, N>::OnSelect(bool)
{
    if (m_normalised)
        _Normalise();
}

template <class T, int N>
bool MControlTrackWndEditDim<T, N>::TraverseControl(UINT key, bool backwards, bool flag)
{
    MTopicPageBase* page = this->GetParent();
    if (key == VK_TAB) {
        const int next = backwards ? m_index - 1 : m_index + 1;
        if (next >= 0 && next < N) {
            const CRect rect = _ControlRect();
            if (StartTracking(WM_LBUTTONUP, CPoint(rect.left + next * _GetNumPixelsPerField(), rect.top)))
                page->SetStillActive(this);
            return true;
        }
        return page->OnTraverseControls(key, backwards, flag);
    }
    if (MControlTrackWnd::mgp_window)
        return false;
    return page->OnTraverseControls(key, backwards, flag);
}

template class MControlTrackWndEditDim<double, 1>;
template class MControlTrackWndEditDim<double, 2>;
template class MControlTrackWndEditDim<double, 3>;
template class MControlTrackWndEditDim<MUnsignedReal, 1>;
template class MControlTrackWndEditDim<MUnsignedReal, 2>;
template class MControlTrackWndEditDim<MUnsignedReal, 3>;
template class MControlTrackWndEditDim<LONG, 1>;
template class MControlTrackWndEditDim<LONG, 2>;
template class MControlTrackWndEditDim<LONG, 3>;
template class MControlTrackWndEditDim<ULONG, 1>;
template class MControlTrackWndEditDim<ULONG, 2>;
template class MControlTrackWndEditDim<ULONG, 3>;

} // namespace MControls
