/*
 * Keeps up to three numbers, each within its own range, and links the edit box of the field being
 * edited with an optional slider strip. Strip, wheel and fixed-increment arrow input goes through
 * ChangeFieldValue, typed input through OnValueChanging and OnValueChanged; both paths meet in
 * _UpdateValue, which stores the value and brings strip and box into line. The strip works in
 * fractions from 0 to 1, which _ToSlider and _FromSlider convert from and to the current field's
 * range. It lives from _CreateWindow to StopTracking, and mp_slider is null while there is none.
 */
#include "dyndialog/topics/MControlTrackWndEditSlider.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "dyndialog/topics/MControlTrackWndEditMM.h"
#include "dyndialog/topics/MTopicPageBase.h"
#include "platform/win/window/Input.h"

namespace MControls {

namespace {

// RDW_UPDATENOW repaints before the call returns, so the strip keeps up with a drag instead of
// waiting for the next paint message.
constexpr UINT kRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;

} // namespace

template <class T, int N>
MControlTrackWndEditSlider<T, N>::MControlTrackWndEditSlider(MTopicPageBase* page, bool showSlider)
    : MControlTrackWndEditDim<T, N>(page, false), m_show_slider(showSlider)
{
    for (int i = 0; i < N; ++i) {
        m_min[i] = T(0);
        m_max[i] = T(1);
    }
}

template <class T, int N>
MControlTrackWndEditSlider<T, N>::MControlTrackWndEditSlider(const MControlTrackWndEditSlider& other)
    : MControlTrackWndEditDim<T, N>(other), ITrackSliderControl()
{
    *this = other;
}

template <class T, int N>
MControlTrackWndEditSlider<T, N>& MControlTrackWndEditSlider<T, N>::operator=(const MControlTrackWndEditSlider& other)
{
    if (this == &other)
        return *this;
    // mp_slider is not copied: each control destroys its own strip, so a shared pointer would be
    // destroyed twice.
    MControlTrackWndEditDim<T, N>::operator=(other);
    for (int i = 0; i < N; ++i) {
        m_min[i] = other.m_min[i];
        m_max[i] = other.m_max[i];
    }
    m_wheel_step_fraction = other.m_wheel_step_fraction;
    m_show_slider = other.m_show_slider;
    m_is_rounded_value = other.m_is_rounded_value;
    m_has_fixed_increments = other.m_has_fixed_increments;
    m_increment = other.m_increment;
    m_in_dragging_mode = other.m_in_dragging_mode;
    return *this;
}

template <class T, int N>
MControlTrackWndEditSlider<T, N>::~MControlTrackWndEditSlider()
{
    // A control dropped while a field is edited would otherwise leave its strip behind.
    CWndTrackSlider::DestroyAndDelete(mp_slider);
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::SetMinMax(T min, T max, int field)
{
    // A bad index is ignored here, whereas GetMin and GetMax clamp it to the nearest field.
    if (field < 0 || field >= N)
        return;
    if (min < max) {
        m_min[field] = min;
        m_max[field] = max;
    }
    const T value = this->GetValue(field);
    this->_StoreComponent(value < m_min[field] ? m_min[field] : (value > m_max[field] ? m_max[field] : value), field);
    this->Invalidate();
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::SetHasFixedIncrements(bool fixed, double increment)
{
    // Turning increments off keeps the old m_increment, which is harmless because it is read only
    // where m_has_fixed_increments is set.
    m_has_fixed_increments = fixed;
    if (fixed)
        m_increment = increment;
}

// Values are not rounded to multiples of the increment; only the ends attract. With range 0 to 10
// and increment 4, 1.9 gives 0, 5 stays 5 and 8.5 gives 10. A value past an end also becomes that
// end, so a step that overshoots still passes the range test in ChangeFieldValue.
template <class T, int N>
T MControlTrackWndEditSlider<T, N>::SnapToEnds(double value) const
{
    if (value < double(Min()) + m_increment / 2)
        return Min();
    if (value > double(Max()) - m_increment / 2)
        return Max();
    return T(value);
}

template <class T, int N>
T MControlTrackWndEditSlider<T, N>::EvaluateValueRange(T value) const
{
    return m_has_fixed_increments ? SnapToEnds(double(value)) : value;
}

template <class T, int N>
bool MControlTrackWndEditSlider<T, N>::_UpdateValue(T value)
{
    // Values that mean "unset" to the callers stand for the minimum; zero is an ordinary value.
    if constexpr (std::is_floating_point_v<T>) {
        // DBL_MIN is the smallest positive normal double, not the most negative one, so it is
        // distinct from 0 and from negative values.
        if (value == DBL_MIN || value == DBL_MAX)
            value = Min();
        // Differences this small count as no change, so rounding noise from the conversions does
        // not notify the page.
        if (std::fabs(value - Current()) < 4.76837158203125e-07)
            return false;
    } else {
        if (value == T(INT_MIN) || value == T(INT_MAX))
            value = Min();
        if (value == Current())
            return false;
    }
    // The value is stored before the range test, so false can mean either "unchanged" or "stored
    // but out of range". OnValueChanged relies on this and clamps afterwards.
    this->SetValue(value, this->_GetIndex());
    if (value < Min() || value > Max())
        return false;
    UpdateSlider();
    // The cast is unchecked: whenever the page reports this control as active, the shared window
    // must be an edit box for the same T.
    if (this->GetParent()->IsActive(this) && MControlTrackWnd::mgp_window)
        static_cast<CWndTrackEdit<T>*>(MControlTrackWnd::mgp_window)->SetValue(value);
    return true;
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::ChangeFieldValue(T value)
{
    // The range is tested first because _UpdateValue would store an outside value before refusing
    // it.
    if (value < Min() || value > Max() || !_UpdateValue(value))
        return;
    // Set before the page is told, so its handlers can already see that the change is a live one.
    m_in_dragging_mode = true;
    MTopicPageBase* page = this->GetParent();
    page->OnControlValueChanged(IControlNotify::ControlHandle(this));
    page->OnControlValueChanging(IControlNotify::ControlHandle(this));
}

// The argument is ignored; the current field's value is used. With range 10 to 30 and value 15 the
// result is 0.25.
template <class T, int N>
double MControlTrackWndEditSlider<T, N>::_ToSlider(T) const
{
    const double min = double(Min()), max = double(Max());
    double value = double(Current());
    // The stored value can lie outside the range while text is being typed, so it is clamped to
    // keep the fraction between 0 and 1.
    value = value < min ? min : (value > max ? max : value);
    return max > min ? (value - min) / (max - min) : 0;
}

// Integer fields round to the nearest number: position 0.26 in a range of 0 to 10 is 2.6 and gives
// 3.
template <class T, int N>
T MControlTrackWndEditSlider<T, N>::_FromSlider(double position) const
{
    const double value = double(Min()) + (double(Max()) - double(Min())) * position;
    if constexpr (std::is_floating_point_v<T>)
        return value;
    else
        return T(std::lround(value));
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnSliderPosChanged(double position)
{
    if constexpr (std::is_floating_point_v<T>) {
        double value = _FromSlider(position);
        // Without fixed increments, a real range wider than 1 moves in whole numbers: position
        // 0.37 in 0 to 10 is 3.7 and gives 3. In a range of 0 to 1 the same position keeps its
        // fraction, 0.37.
        if (m_has_fixed_increments)
            value = SnapToEnds(value);
        else if (double(Max()) - double(Min()) > 1.0)
            value = EvaluateValueRange(std::trunc(value));
        ChangeFieldValue(value);
    } else {
        ChangeFieldValue(EvaluateValueRange(_FromSlider(position)));
    }
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnSliderReleaseButton()
{
    // Cleared before the notification, so the page can tell this final change from the live ones.
    m_in_dragging_mode = false;
    this->GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::Wheel(short delta)
{
    // One wheel notch is 120 units, and a smaller delta divides to 0 notches. A real field then
    // stays put, while an integer field still moves by one.
    const int notches = delta / 120;
    // With the default fraction of 0.1, two notches over a range of 0 to 100 make a step of 20.
    // One notch over 0 to 5 makes 0.5, which an integer field raises to 1.
    double step = (double(Max()) - double(Min())) * notches * m_wheel_step_fraction;
    // An integer field moves by at least one, in the direction the wheel turned.
    if (std::is_integral_v<T> && step > -1 && step < 1)
        step = delta > 0 ? 1 : (delta < 0 ? -1 : 0);
    // One event moves by one increment, however many notches it carries.
    if (m_has_fixed_increments)
        step = step > 0 ? m_increment : (step < 0 ? -m_increment : 0);
    double value = double(Current()) + step;
    if (std::is_integral_v<T>)
        value = std::trunc(value);
    // At 95 in a range of 0 to 100, a step of 10 gives 105. With fixed increments that becomes
    // 100; without them ChangeFieldValue ignores it and the field stays at 95.
    ChangeFieldValue(m_has_fixed_increments ? SnapToEnds(value) : T(value));
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnSliderMouseWheel(UINT, short delta, CPoint)
{
    Wheel(delta);
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnMouseWheel(CWnd*, short delta)
{
    Wheel(delta);
}

template <class T, int N>
bool MControlTrackWndEditSlider<T, N>::TraverseControl(UINT key, bool shift, bool control)
{
    // With Shift held the key goes to the base class. Otherwise it is consumed even when the field
    // is already at its end.
    if (m_has_fixed_increments && (key == VK_LEFT || key == VK_RIGHT) && !shift) {
        double value = double(Current()) + (key == VK_RIGHT ? m_increment : -m_increment);
        if (std::is_integral_v<T>)
            value = std::trunc(value);
        ChangeFieldValue(EvaluateValueRange(T(value)));
        return true;
    }
    return MControlTrackWndEditDim<T, N>::TraverseControl(key, shift, control);
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnValueChanging(T value)
{
    // An intermediate value outside the range is stored but not reported, so the page hears of
    // in-range values only.
    if (_UpdateValue(value))
        this->GetParent()->OnControlValueChanging(IControlNotify::ControlHandle(this));
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::OnValueChanged(T value)
{
    // An accepted value stays as stored (a sentinel already became the minimum); one outside
    // the range is clamped.
    if (!_UpdateValue(value)) {
        // A false result may just mean that nothing changed, so the value is compared with both
        // ends before anything is rewritten.
        if (value < Min())
            this->SetValue(Min(), this->_GetIndex());
        else if (value > Max())
            this->SetValue(Max(), this->_GetIndex());
    }
    this->GetParent()->OnControlValueChanged(IControlNotify::ControlHandle(this));
}

template <class T, int N>
CString MControlTrackWndEditSlider<T, N>::EndLabel(T value)
{
    CString text;
    MControlTrackWndEdit<T>::_GetValueAsString(text, value);
    if constexpr (std::is_floating_point_v<T>) {
        // The test for a point protects whole numbers: without it "100" would shrink to "1". Zeros
        // go before the point, so "2.500" becomes "2.5" and "10.000" becomes "10".
        if (text.Find(L'.') >= 0) {
            text.TrimRight(L'0');
            text.TrimRight(L'.');
        }
    }
    return text;
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::UpdateSlider()
{
    if (!mp_slider)
        return;
    const double position = _ToSlider(T());
    if (position != mp_slider->m_position) {
        mp_slider->m_position = position;
        mp_slider->RedrawWindow(nullptr, nullptr, kRedraw);
    }
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::_CreateWindow()
{
    // Any earlier strip must have been dropped by StopTracking, since mp_slider is overwritten
    // below.
    MControlTrackWndEdit<T>::_CreateWindow();
    if (!m_show_slider)
        return;
    MTopicPageBase* page = this->GetParent();
    auto* slider = new CWndTrackSlider(this);
    if (!slider->Create(page, MTopicPageBase::kFixedControlId)) {
        delete slider;
        return;
    }
    // Set only after Create succeeded, so a pointer that is not null means a real window.
    // UpdateSlider needs it set before its call below.
    mp_slider = slider;
    CFont* font = page->GetControlFont();
    slider->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), TRUE);
    slider->m_lineColour = page->GetControlColorText();
    slider->m_frameFillColour = page->GetTopicColorBack();
    slider->m_accentColour = page->GetSelectedColorBack();
    slider->m_barColour = page->GetControlColorBack();
    UpdateSlider();
    const CString left = EndLabel(Min()), right = EndLabel(Max());
    if (left != slider->m_leftText || right != slider->m_rightText) {
        slider->m_leftText = left;
        slider->m_rightText = right;
        slider->RedrawWindow(nullptr, nullptr, kRedraw);
    }
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::_PositionWindow()
{
    MControlTrackWndEditDim<T, N>::_PositionWindow();
    if (!mp_slider)
        return;
    MTopicPageBase* page = this->GetParent();
    const CRect cell = this->_ControlRect();
    const int w = this->_GetNumPixelsPerField();
    const int h = cell.bottom - cell.top;
    int left = cell.left + this->_GetIndex() * w;
    // The strip is one row high and twenty times as wide. With a row of 20 it is 400 wide; if it
    // would start at 200 in a client area of 500 it is moved left to 100, and in one of 300 it
    // fills the whole width.
    int width = 20 * h;
    CRect client;
    page->GetClientRect(&client);
    if (client.Width() < width) {
        left = client.left;
        width = client.Width();
    } else if (left + width > client.right) {
        left = client.right - width;
    } else if (left < client.left) {
        left = client.left;
    }
    mp_slider->MoveWindow(left, cell.top + h, width, h, TRUE);
    // Shown after the move, so it does not appear at an old position first.
    if (!mp_slider->IsWindowVisible())
        mp_slider->ShowWindow(SW_SHOW);
}

template <class T, int N>
void MControlTrackWndEditSlider<T, N>::StopTracking()
{
    MControlTrackWndEditDim<T, N>::StopTracking();
    if (mp_slider) {
        CWndTrackSlider* slider = mp_slider;
        // Cleared before the window goes, so a call arriving during destruction finds no strip to
        // touch.
        mp_slider = nullptr;
        CWndTrackSlider::DestroyAndDelete(slider);
    }
}

template <int N>
CString MControlTrackWndEditSliderMM<N>::GetUnitsString() const
{
    return LengthUnitText(this->GetParent());
}

// The member bodies live in this source file, so other files can link only against the
// combinations listed here; a new type or field count needs its own line.
template class MControlTrackWndEditSlider<double, 1>;
template class MControlTrackWndEditSlider<double, 2>;
template class MControlTrackWndEditSlider<double, 3>;
template class MControlTrackWndEditSlider<LONG, 1>;
template class MControlTrackWndEditSlider<LONG, 2>;
template class MControlTrackWndEditSlider<LONG, 3>;
template class MControlTrackWndEditSliderMM<1>;
template class MControlTrackWndEditSliderMM<2>;
template class MControlTrackWndEditSliderMM<3>;

} // namespace MControls
