#pragma once
// A progress bar that paints itself: a solid or gradient bar on the button face, and on
// request the window's text (with the percentage) centred over it, inverted where it lies
// over the bar. It keeps its own position, range and step like the common progress control
// and repaints only when the bar's width in pixels changes.
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API WCtrlProgress : public CWnd {
public:
    // Mode bits.
    static constexpr uint32_t kGradient = 0x00001;       // bar colour 1 to bar colour 2
    static constexpr uint32_t kSystemBar = 0x00002;      // a solid bar in the highlight colour
    static constexpr uint32_t kShowText = 0x10000;       // the window text
    static constexpr uint32_t kInvertText = 0x20000;     // the text inverted over the bar
    static constexpr uint32_t kSystemText = 0x40000;     // the text in the highlight-text colour
    static constexpr uint32_t kPercent = 0x80000;        // "text : n%"

    WCtrlProgress();
    ~WCtrlProgress() override;

    // The smaller becomes the lower bound; no repaint.
    void SetRange(int a, int b);
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    // Positions outside the range are kept as they are: the bar may overrun the control.
    // Answers the previous position.
    int SetPos(int position);
    int GetPos() const { return m_position; }
    int SetStep(int step);
    int GetStep() const { return m_step; }
    // n steps on; n = 0 answers the position and changes nothing.
    int StepIt(int n);
    unsigned long SetMode(unsigned long mode, bool redraw);
    unsigned long GetMode() const { return m_mode; }
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    void SetBarColors(COLORREF colour1, COLORREF colour2)
    {
        m_barColour1 = colour1;
        m_barColour2 = colour2;
    }

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ReadClientRect();
    void RedrawNow();
    void Paint(CDC& dc);

    int32_t m_position = 0;
    int32_t m_step = 10;
    int32_t m_upper = 100;
    int32_t m_lower = 0;
    int32_t m_barWidth = 0;
    COLORREF m_textColour = RGB(255, 255, 0);
    COLORREF m_barColour1 = RGB(255, 0, 0);
    COLORREF m_barColour2 = RGB(0, 0, 255);
    uint32_t m_mode = kSystemBar | kShowText | kInvertText | kSystemText | kPercent;
    RECT m_client{};
};
