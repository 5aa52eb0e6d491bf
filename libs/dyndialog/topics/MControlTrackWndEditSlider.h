#pragma once
// Rows of one to three ranged numbers. While a field is edited a slider strip may stand
// below its box; dragging or clicking the strip, the wheel over the strip or the box, and
// (with fixed increments) the left and right arrows change the field at once and tell the
// page each time; a typed value is clamped into the range when it is committed.
#include "dyndialog/topics/CWndTrackSlider.h"
#include "dyndialog/topics/MControlTrackWndEditDim.h"

namespace MControls {

template <class T, int N>
class HVN_DYNDIALOG_API MControlTrackWndEditSlider : public MControlTrackWndEditDim<T, N>, public ITrackSliderControl {
public:
    MControlTrackWndEditSlider(MTopicPageBase* page, bool showSlider);
    // A copy starts without a strip.
    MControlTrackWndEditSlider(const MControlTrackWndEditSlider& other);
    MControlTrackWndEditSlider& operator=(const MControlTrackWndEditSlider& other);
    ~MControlTrackWndEditSlider() override;

    // Taken only when min < max; the field's value is clamped into the range either way.
    void SetMinMax(T min, T max, int field);
    T GetMin(int field) const { return m_min[Field(field)]; }
    T GetMax(int field) const { return m_max[Field(field)]; }
    void SetHasFixedIncrements(bool fixed, double increment);
    void SetIsRoundedValue(bool rounded) { m_is_rounded_value = rounded; }
    // The live change of the field being edited: ignored outside the range.
    void ChangeFieldValue(T value);
    // With fixed increments, values within half an increment of an end snap to it.
    T EvaluateValueRange(T value) const;
    // Set by every live change, cleared when the strip's button is released.
    bool IsInDraggingMode() const { return m_in_dragging_mode; }
    CWndTrackSlider* GetSlider() const { return mp_slider; }

    void StopTracking() override;
    bool TraverseControl(UINT key, bool shift, bool control) override;
    void OnValueChanged(T value) override;
    void OnValueChanging(T value) override;
    void OnMouseWheel(CWnd* window, short delta) override;
    using MControlTrackWndEditDim<T, N>::OnMouseWheel;

    void OnSliderPosChanged(double position) override;
    void OnSliderReleaseButton() override;
    void OnSliderMouseWheel(UINT flags, short delta, CPoint point) override;

protected:
    void _CreateWindow() override;
    void _PositionWindow() override;
    // Stores a candidate; true when it changed the value and lies in the range.
    virtual bool _UpdateValue(T value);
    double _ToSlider(T) const;
    T _FromSlider(double position) const;

private:
    static int Field(int field) { return field < 0 ? 0 : (field >= N ? N - 1 : field); }
    T Current() const { return this->GetValue(this->_GetIndex()); }
    T Min() const { return m_min[this->_GetIndex()]; }
    T Max() const { return m_max[this->_GetIndex()]; }
    T SnapToEnds(double value) const;
    void Wheel(short delta);
    void UpdateSlider();
    static CString EndLabel(T value);

    T m_min[N];
    T m_max[N];
    double m_wheel_step_fraction = 0.1;
    bool m_show_slider;
    CWndTrackSlider* mp_slider = nullptr;
    bool m_is_rounded_value = true;
    bool m_has_fixed_increments = false;
    double m_increment = 1.0;
    bool m_in_dragging_mode = false;
};

// The real slider showing the library's length unit.
template <int N>
class HVN_DYNDIALOG_API MControlTrackWndEditSliderMM : public MControlTrackWndEditSlider<double, N> {
public:
    MControlTrackWndEditSliderMM(MTopicPageBase* page, bool showSlider)
        : MControlTrackWndEditSlider<double, N>(page, showSlider)
    {
    }
    CString GetUnitsString() const override;
};

} // namespace MControls
