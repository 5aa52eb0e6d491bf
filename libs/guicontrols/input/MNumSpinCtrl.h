#pragma once
// An up-down control that steps a decimal value shown in an MEdit buddy between a minimum
// and a maximum by a step, clamping at the ends or wrapping round with UDS_WRAP. The
// control's own integer range (0 to the position count) follows the value. The range may be
// set before the window exists; it is applied when the window is created or subclassed.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class MEdit;

class HVN_GUI_API MNumSpinCtrl : public CSpinButtonCtrl {
public:
    static constexpr int kMaxPositions = 32767;

    MNumSpinCtrl() = default;
    ~MNumSpinCtrl() override = default;

    // A step of 0 only stores the values.
    void SetRangeAndDelta(double minimum, double maximum, double step);
    void GetRangeAndDelta(double& minimum, double& maximum, double& step) const;
    int GetPositionCount() const { return m_positions; }
    // Shown in the buddy with the decimal places (negative: six).
    void SetPos(double value);
    // The buddy's value; 0 without an MEdit buddy or a readable text.
    double GetPos() const;
    void SetDecimalPlaces(int places) { m_decimals = places; }
    int GetDecimalPlaces() const { return m_decimals; }
    // Kept for the caller only.
    void SetTrimTrailingZeros(BOOL trim) { m_trim = trim; }
    BOOL GetTrimTrailingZeros() const { return m_trim; }

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnDeltaPos(NMHDR* header, LRESULT* result);
    void InitSpinCtrl();
    void SetIntPos(double value);
    void SetValueForBuddy(double value);
    DECLARE_MESSAGE_MAP()

private:
    MEdit* Buddy() const;

    double m_minimum = 0.0;
    double m_maximum = 100.0;
    double m_step = 1.0;
    int m_positions = 100;
    int m_decimals = -1;
    BOOL m_trim = TRUE;
};
