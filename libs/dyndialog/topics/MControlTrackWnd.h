#pragma once
// Controls edited through an edit box laid over their cell: the base MControlTrackWnd (the
// one box of the process, placed over the cell, mouse input passed on to it) and the
// single-value edit MControlTrackWndEdit of T, drawing its value's display text.
#include "dyndialog/topics/CWndTrackEdit.h"

class MTopicPageBase;

namespace MControls {

class HVN_DYNDIALOG_API MControlTrackWnd : public MControl {
public:
    explicit MControlTrackWnd(MTopicPageBase* page) : MControl(page) {}

    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    void OnMouseMove(UINT flags, CPoint point) override { Forward(WM_MOUSEMOVE, flags, point); }
    void OnLButtonDown(UINT flags, CPoint point) override { Forward(WM_LBUTTONDOWN, flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override { Forward(WM_LBUTTONUP, flags, point); }
    void OnRButtonDown(UINT flags, CPoint point) override { Forward(WM_RBUTTONDOWN, flags, point); }
    void OnRButtonUp(UINT flags, CPoint point) override { Forward(WM_RBUTTONUP, flags, point); }
    void OnContextMenu(CPoint point) override;
    static CWnd* GetTrackWnd() { return mgp_window; }

protected:
    virtual void _CreateWindow() = 0;
    virtual void _PositionWindow();
    // The value cell from the page's columns, its left edge at the control column.
    CRect ValueCell() const;

    // The one editor box of the process (pages live on one thread).
    static CWnd* mgp_window;

private:
    void Forward(UINT message, UINT flags, CPoint point);
};

template <class T>
class HVN_DYNDIALOG_API MControlTrackWndEdit : public MControlTrackWnd {
public:
    explicit MControlTrackWndEdit(MTopicPageBase* page) : MControlTrackWnd(page), m_value() {}
    MControlTrackWndEdit(MTopicPageBase* page, T value) : MControlTrackWnd(page), m_value(value) {}

    // Stores and repaints; an open box keeps its text.
    virtual void SetValue(T value);
    // A commit: stored, and the page told even when nothing changed.
    virtual void OnValueChanged(T value);
    // Typing: stored and told only when it changes the value.
    virtual void OnValueChanging(T value);
    virtual void OnMouseWheel(CWnd*, short) {}
    using MControlTrackWnd::OnMouseWheel;

    T GetValue() const { return m_value; }
    CString GetValueAsString() const
    {
        CString text;
        _GetValueAsString(text, m_value);
        return text;
    }
    static void _GetValueAsString(CString& out, T value);

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    bool TraverseControl(UINT key, bool shift, bool control) override;

protected:
    void _CreateWindow() override;

private:
    T m_value;
};

using MControlInteger = MControlTrackWndEdit<LONG>;
using MControlUnsignedInteger = MControlTrackWndEdit<ULONG>;
using MControlReal = MControlTrackWndEdit<double>;
using MControlUnsignedReal = MControlTrackWndEdit<MUnsignedReal>;
using MControlString = MControlTrackWndEdit<CString>;

} // namespace MControls
