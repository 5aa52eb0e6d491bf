#pragma once
// A row of one to three numbers of one type side by side, each in a field of its own and
// edited in the shared edit box; Tab and Shift+Tab walk the fields, and the page is told
// once, when editing of the row ends. A normalised row holds a direction and is scaled to
// unit length whenever it gains or loses the selection.
#include "dyndialog/topics/MControlTrackWnd.h"

namespace MControls {

template <class T, int N>
class HVN_DYNDIALOG_API MControlTrackWndEditDim : public MControlTrackWndEdit<T> {
    static_assert(N >= 1 && N <= 3);

public:
    MControlTrackWndEditDim(MTopicPageBase* page, bool normalised);

    using MControlTrackWndEdit<T>::GetValue;
    using MControlTrackWndEdit<T>::SetValue;
    T GetValue(int index) const;
    // Stores the component and makes it the one the box shows; the page is not told.
    void SetValue(T value, int index);
    bool IsNormalised() const { return m_normalised; }

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    void OnSelect(bool selected) override;
    bool TraverseControl(UINT key, bool backwards, bool flag) override;
    void OnValueChanged(T value) override;
    void OnValueChanging(T value) override;

protected:
    void _PositionWindow() override;
    // Virtual: a row with a button of its own narrows its fields.
    virtual int _GetNumPixelsPerField() const;
    int _GetIndex() const { return m_index; }
    // Closes an open box without telling the page.
    void _CloseSilently()
    {
        const bool wasStarting = m_starting;
        m_starting = true;
        StopTracking();
        m_starting = wasStarting;
    }
    // Stores one component only: the value the box shows stays.
    void _StoreComponent(T value, int index)
    {
        if (index >= 0 && index < N)
            m_values[index] = value;
    }
    CRect _ControlRect() const;
    // Scales the components to unit length; integers divide by the truncated length.
    void _Normalise();

private:
    T m_values[N] = {};
    int m_index = 0;
    bool m_normalised;
    // Set by the first commit and never cleared: every later end of editing tells the page.
    bool m_changed = false;
    // While a field is (re)opened, closing the previous box tells nobody.
    bool m_starting = false;
};

} // namespace MControls
