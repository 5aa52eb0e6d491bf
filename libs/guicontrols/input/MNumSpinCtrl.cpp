/*
 * Steps a decimal number held in the buddy edit. The edit's text is the value; the up-down's own
 * integer position is only a scaled copy of it. A step reads the edit, adds the delta, clamps or
 * wraps the result and writes it back.
 */
#include "guicontrols/input/MNumSpinCtrl.h"

#include <algorithm>
#include <cmath>

#include "guicontrols/input/MEdit.h"

BEGIN_MESSAGE_MAP(MNumSpinCtrl, CSpinButtonCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT_EX(UDN_DELTAPOS, OnDeltaPos)
END_MESSAGE_MAP()

MEdit* MNumSpinCtrl::Buddy() const
{
    if (!m_hWnd)
        return nullptr;
    const HWND buddy = reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY));
    return buddy ? dynamic_cast<MEdit*>(CWnd::FromHandlePermanent(buddy)) : nullptr;
}

void MNumSpinCtrl::SetRangeAndDelta(double minimum, double maximum, double step)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
    // The three values are kept, but a zero step cannot be divided by, so the control's range
    // stays as it was.
    if (step == 0)
        return;
    const double count = std::fabs((maximum - minimum) / step);
    // The cap is tested before the cast, so a tiny step cannot overflow int. From 0 to 10 by 0.25
    // gives 40 positions.
    m_positions = count >= double(kMaxPositions) ? kMaxPositions : int(count);
    if (!m_hWnd)
        return;
    SetRange32(0, m_positions);
    SetIntPos(GetPos());
}

void MNumSpinCtrl::GetRangeAndDelta(double& minimum, double& maximum, double& step) const
{
    minimum = m_minimum;
    maximum = m_maximum;
    step = m_step;
}

double MNumSpinCtrl::GetPos() const
{
    MEdit* buddy = Buddy();
    double value = 0;
    if (!buddy || !buddy->GetValue(value))
        return 0;
    return value;
}

void MNumSpinCtrl::SetPos(double value)
{
    SetValueForBuddy(value);
    SetIntPos(value);
}

void MNumSpinCtrl::SetValueForBuddy(double value)
{
    if (MEdit* buddy = Buddy())
        buddy->SetValue(value, LONG(m_decimals < 0 ? 6 : m_decimals));
}

void MNumSpinCtrl::SetIntPos(double value)
{
    // Equal bounds would divide by zero below. Values outside the range go to the nearest end; 2.5
    // in 0 to 10 with 40 positions gives 10.
    if (m_minimum == m_maximum || !m_hWnd)
        return;
    int position = 0;
    if (value < m_minimum)
        position = 0;
    else if (value > m_maximum)
        position = m_positions;
    else
        position = int((value - m_minimum) / (m_maximum - m_minimum) * m_positions + 0.5);
    SendMessage(UDM_SETPOS32, 0, position);
}

void MNumSpinCtrl::InitSpinCtrl()
{
    SetRangeAndDelta(m_minimum, m_maximum, m_step);
}

// A control attached to an existing window gets no WM_CREATE, so the setup is done here as well.
void MNumSpinCtrl::PreSubclassWindow()
{
    CSpinButtonCtrl::PreSubclassWindow();
    InitSpinCtrl();
}

int MNumSpinCtrl::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    InitSpinCtrl();
    return 0;
}

BOOL MNumSpinCtrl::OnDeltaPos(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(header);
    double v = GetPos() + nm->iDelta * m_step;
    const bool wrap = (GetStyle() & UDS_WRAP) != 0;
    // Values within a billionth of a bound count as on it.
    if (nm->iDelta < 0) {
        const double t = std::max(std::fabs(std::max(v, m_minimum)) * 1e-9, 1e-9);
        if (m_minimum - v > t)
            v = wrap ? m_maximum : m_minimum;
        else if (v - m_maximum > t)
            v = m_maximum;
    } else {
        // The tolerance absorbs rounding: with a maximum of 0.3, adding 0.1 three times lands
        // slightly above it but does not wrap.
        const double t = std::max(std::fabs(std::max(v, m_maximum)) * 1e-9, 1e-9);
        if (v - m_maximum > t)
            v = wrap ? m_minimum : m_maximum;
        else if (m_minimum - v > t)
            v = m_minimum;
    }
    SetValueForBuddy(v);
    *result = 0;
    // FALSE lets the parent see the notification too, when the edit already shows the new value.
    return FALSE;
}
