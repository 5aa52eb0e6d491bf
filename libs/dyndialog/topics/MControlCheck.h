#pragma once
// The two controls that need no edit box: a check box of two or three states and a colour
// swatch that opens the colour dialog. Both draw a square at the left of their value cell
// and answer a click on it and Space; neither ever becomes the page's active control.
#include <cstdint>

#include "dyndialog/topics/MControl.h"

namespace MControls {

class HVN_DYNDIALOG_API MControlCheck : public MControl {
public:
    MControlCheck(MTopicPageBase* page, bool triState) : MControl(page), m_triState(triState) {}

    bool IsTriState() const { return m_triState; }
    int GetCheck() const { return m_check; }
    // Stores and repaints; the owner is not told. A state beyond the box's draws nothing.
    void SetCheck(int check);
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    bool OnSpaceKey() override;

protected:
    // 0, 1, 0 for two states; 0, 1, 2, 0 for three; anything beyond back to 0.
    void _Toggle();

private:
    bool m_triState;
    int16_t m_check = 0;
};

class HVN_DYNDIALOG_API MControlColor : public MControl {
public:
    explicit MControlColor(MTopicPageBase* page) : MControl(page) {}

    COLORREF GetColor() const { return m_colour; }
    // Stores and repaints; the owner is not told.
    void SetColor(COLORREF colour);
    void Draw(CDC& dc, const MDrawInfo& info) const override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The colour dialog: OK stores the pick (the same colour too) and tells the owner;
    // Cancel changes nothing. Handled either way.
    bool OnSpaceKey() override;

private:
    COLORREF m_colour = 0;
};

// The square of such a control that takes clicks: at the value cell's left, the row high.
HVN_DYNDIALOG_API CRect ControlSquare(const MControl& control);

} // namespace MControls
