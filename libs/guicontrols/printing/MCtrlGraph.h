#pragma once
// Graphs framed by numbered axes. MCtrlGraphRuler draws one axis anywhere on a context:
// integer ticks of three lengths (shown only where the scale leaves room for them), numbers
// at a readable step that never overlap, an optional title and optional grid lines.
// MCtrlGraph is a child window with a vertical ruler at the left and a horizontal one at the
// bottom around a plot area that derived controls fill; without data it shows a notice.
#include <cstdint>
#include <string>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxGdi.h"
#include "platform/mfc/CWnd.h"

class HVN_GUI_API MCtrlGraphRuler {
public:
    // Draw flags.
    static constexpr uint32_t kPositiveSide = 0x02; // right of a vertical axis, below a horizontal one
    static constexpr uint32_t kBeforeStart = 0x04;  // also ticks that fall before the axis start
    static constexpr uint32_t kPastEnd = 0x08;      // go on past the axis end
    static constexpr uint32_t kNoNumbers = 0x10;
    static constexpr uint32_t kOpaque = 0x20;       // the strip filled with the background colour

    // Maps tick values to pixels on horizontal rulers.
    class CPositionProvider {
    public:
        virtual ~CPositionProvider() = default;
        // The pixel between start and end for a tick whose value over the axis range is `value`.
        virtual int GetPosition(float value, int start, int end) = 0;
    };

    MCtrlGraphRuler(bool vertical, unsigned long drawFlags);
    ~MCtrlGraphRuler();
    MCtrlGraphRuler(const MCtrlGraphRuler&) = delete;
    MCtrlGraphRuler& operator=(const MCtrlGraphRuler&) = delete;

    void SetAxisRange(float min, float max);
    void GetAxisRange(float& min, float& max) const
    {
        min = m_min;
        max = m_max;
    }
    // Maximum minus minimum, signed.
    float GetAxisRange() const { return m_max - m_min; }
    float GetAxisMin() const { return m_min; }
    float GetAxisMax() const { return m_max; }
    // Pixels per value unit: (b - a) over the range.
    void SetAxisScale(float a, float b);
    // Negative for a descending axis.
    float GetAxisScale() const { return m_max - m_min < 0 ? -m_scale : m_scale; }

    void SetLabel(const wchar_t* label) { m_label = label ? label : L""; }
    const std::wstring& GetLabel() const { return m_label; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    COLORREF GetColor() const { return m_colour; }
    void SetBkColor(COLORREF colour) { m_bkColour = colour; }
    COLORREF GetBkColor() const { return m_bkColour; }
    void SetDrawFlags(unsigned long flags) { m_flags = uint32_t(flags); }
    unsigned long GetDrawFlags() const { return m_flags; }
    void SetGridLineLength(int length) { m_gridLength = length; }
    int GetGridLineLength() const { return m_gridLength; }
    // 0 makes a vertical ruler print every number minus 1024.
    void SetPixelUnit(int unit) { m_pixelUnit = unit; }
    int GetPixelUnit() const { return m_pixelUnit; }
    // Not owned; null for evenly spread ticks.
    void SetPositionProvider(CPositionProvider* provider) { m_provider = provider; }
    CFont* GetFont(bool vertical) { return vertical ? &m_verticalFont : &m_horizontalFont; }

    // The room in pixels the ruler needs beside its axis line.
    int CalculateSpace(CDC* dc);
    void Draw(CDC* dc, CPoint from, CPoint to) { Draw(dc, from.x, from.y, to.x, to.y); }
    void Draw(CDC* dc, int x1, int y1, int x2, int y2);

private:
    SIZE Extent(HDC dc, CFont& font, const std::wstring& text) const;

    CPositionProvider* m_provider = nullptr;
    bool m_vertical;
    std::wstring m_label;
    uint32_t m_flags;
    float m_min = 0, m_max = 0;
    float m_range = 0;
    float m_scale = 0;
    int32_t m_gridLength = 0;
    int32_t m_pixelUnit = 1;
    LOGFONTW m_font{};
    CFont m_horizontalFont, m_verticalFont;
    COLORREF m_colour = 0;
    COLORREF m_bkColour = 0;
};

class HVN_GUI_API MCtrlGraph : public CWnd {
public:
    // The notice shown while there is no data.
    static constexpr UINT kNoDataText = 566;

    MCtrlGraph() : MCtrlGraph(0) {}
    // The plot area ends this many pixels before the right edge.
    explicit MCtrlGraph(int rightMargin);
    ~MCtrlGraph() override;

    // False when the window cannot be made.
    bool Create(const RECT& rect, CWnd* parent, unsigned id);

    void SetAxisXRange(float min, float max) { m_axisX.SetAxisRange(min, max); }
    void SetAxisYRange(float min, float max) { m_axisY.SetAxisRange(min, max); }
    void SetAxisXLabel(const wchar_t* label) { m_axisX.SetLabel(label); }
    void SetAxisYLabel(const wchar_t* label) { m_axisY.SetLabel(label); }
    // Grid lines at the numbered ticks: vertical ones from the X axis, horizontal from the Y axis.
    void SetGrid(bool vertical, bool horizontal)
    {
        m_verticalGrid = vertical;
        m_horizontalGrid = horizontal;
    }
    void SetDataPresent(bool present) { m_dataPresent = present; }
    bool IsDataPresent() const { return m_dataPresent; }
    void SetPixelUnit(int unit);
    int GetPixelUnit() const { return m_pixelUnit; }
    // The client area less the rulers' room and the right margin.
    void GetGraphRect(CRect& rect);

protected:
    void PreSubclassWindow() override;
    // Fills the plot area black; derived controls draw their data here, under the rulers.
    virtual void _DrawBackGround(CDC* dc);
    // The whole picture; false when it showed the no-data notice.
    bool _DrawAxis(CDC* dc);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

    MCtrlGraphRuler m_axisY;
    MCtrlGraphRuler m_axisX;
    bool m_dataPresent = false;
    CRect m_plot;
    bool m_verticalGrid = false;
    bool m_horizontalGrid = false;
    int32_t m_rightMargin;
    int32_t m_pixelUnit = 1;
};
