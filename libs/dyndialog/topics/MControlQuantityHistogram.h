#pragma once
// A tall row showing a list of counts as bars, one per entry, with two markers choosing a
// contiguous range of entries. The bars live in a child window that renders them once into
// an off-screen picture, scrolls sideways when they do not fit and takes the mouse; the row
// paints the value axis to the left of it and, below it, how much of the total lies left of,
// inside and right of the range.
#include <cstdint>
#include <vector>

#include "dyndialog/topics/MControl.h"

namespace MControls {

class MControlQuantityHistogram;

// A colour ramp evaluated at x over [start, end]: the first colour up to start, the last
// from end, linear between neighbours in between.
HVN_DYNDIALOG_API COLORREF RampColor(const std::vector<COLORREF>& colours, double x, double start, double end);
// The axis step for a raw step: of 1, 2, 5, 10, 20, 50... the one closest to it, preferring
// one above it; a raw 5, 50, 500... is itself the step.
HVN_DYNDIALOG_API uint64_t HistogramTickStep(uint64_t raw);

class HVN_DYNDIALOG_API CWndQuantityHistogram : public CWnd {
public:
    static constexpr const wchar_t* kClassName = L"WndQuantityHistogram";

    struct Tick {
        int y;
        uint32_t value;
    };

    explicit CWndQuantityHistogram(MControlQuantityHistogram* owner) : m_owner(owner) {}
    ~CWndQuantityHistogram() override;
    CWndQuantityHistogram(const CWndQuantityHistogram&) = delete;
    CWndQuantityHistogram& operator=(const CWndQuantityHistogram&) = delete;

    bool Create(CWnd* page, UINT id);

    // Bar width, strip width, scroll bar and thumb from the client rectangle.
    void UpdateLayout();
    // The axis ticks for the bar area's height, unless they are valid.
    void UpdateTicks();
    // The picture's size (growing its bitmap when needed) and, when invalid, its bars.
    void UpdatePicture(HDC reference);

    std::vector<unsigned long> m_counts;
    uint32_t m_largest = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    int m_dragMode = -1;
    int m_minBarWidth = 3;
    int m_scrollBarHeight = 5;
    bool m_scrollBarShown = false;
    RECT m_track{};
    RECT m_thumb{};
    int m_offset = 0;
    int m_maxOffset = 0;
    int m_visibleWidth = 0;
    int m_barWidth = 0;
    int m_totalWidth = 0;
    int m_barHeight = 0;
    COLORREF m_outsideColour = RGB(255, 255, 255);
    COLORREF m_barAreaColour = RGB(0, 0, 0);
    COLORREF m_barFillColour = RGB(255, 255, 255);
    std::vector<COLORREF> m_left{RGB(255, 0, 0)};
    std::vector<COLORREF> m_middle{RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0)};
    std::vector<COLORREF> m_right{RGB(128, 128, 128)};
    bool m_pictureValid = false;
    std::vector<Tick> m_ticks;
    int m_tickSpacing = 10;
    bool m_ticksValid = false;
    SIZE m_pictureSize{0, 0};
    SIZE m_capacity{0, 0};

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* window);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    void DrawPicture();
    void DrawScrollBar(HDC dc) const;
    bool NearMarker(int x, uint32_t marker) const;
    // The strip scrolled by delta pixels within its limits; the applied amount.
    int ScrollBy(int delta);
    void EndDrag();
    bool OwnerEditable() const;

    MControlQuantityHistogram* m_owner;
    HDC m_memory = nullptr;
    HGDIOBJ m_savedBitmap = nullptr;
    HBITMAP m_bitmap = nullptr;
    POINT m_last{0, 0};
};

class HVN_DYNDIALOG_API MControlQuantityHistogram : public MControl {
public:
    explicit MControlQuantityHistogram(MTopicPageBase* page);
    MControlQuantityHistogram(MTopicPageBase* page, const std::vector<unsigned long>& quantities);
    ~MControlQuantityHistogram() override;
    MControlQuantityHistogram(const MControlQuantityHistogram&) = delete;
    MControlQuantityHistogram& operator=(const MControlQuantityHistogram&) = delete;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    // Eleven rows of the page.
    int GetMinHeight() const override;
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override {}
    void SetReadOnly(bool readOnly) override;
    void SetVisible(bool visible) override;
    void SetRemoved(bool removed) override;
    bool IsSelected() const;

    void GetQuantities(std::vector<unsigned long>& quantities) const { quantities = m_window.m_counts; }
    // Bounds past the new entries come back inside them.
    void SetQuantities(const std::vector<unsigned long>& quantities);
    void GetSelection(unsigned& start, unsigned& end) const
    {
        start = m_window.m_start;
        end = m_window.m_end;
    }
    // As fractions of the entries; both 0 without entries.
    void GetSelection(double& start, double& end) const;
    // Ignored unless 0 <= start <= end <= entries; the owner is not told.
    void SetSelection(unsigned start, unsigned end);
    // Ignored unless 0 <= start <= end <= 1.
    void SetSelection(double start, double end);
    unsigned GetSelectionMin() const { return m_window.m_start; }
    unsigned GetSelectionMax() const { return m_window.m_end; }
    // New ramps show when the picture is next rebuilt.
    void SetColorLeft(COLORREF colour) { m_window.m_left = {colour}; }
    void SetColorLeft(const std::vector<COLORREF>& colours) { m_window.m_left = colours; }
    void SetColorMiddle(COLORREF colour) { m_window.m_middle = {colour}; }
    void SetColorMiddle(const std::vector<COLORREF>& colours) { m_window.m_middle = colours; }
    void SetColorRight(COLORREF colour) { m_window.m_right = {colour}; }
    void SetColorRight(const std::vector<COLORREF>& colours) { m_window.m_right = colours; }
    const std::vector<COLORREF>& GetColorLeft() const { return m_window.m_left; }
    const std::vector<COLORREF>& GetColorMiddle() const { return m_window.m_middle; }
    const std::vector<COLORREF>& GetColorRight() const { return m_window.m_right; }

    // A marker drag in the bar window: going on, and done.
    void OnSelectionChanging();
    void OnSelectionChanged();

    // The sums left of, inside and right of the range, and their shares in percent.
    int64_t GetAmount(int part) const { return m_amounts[part]; }
    int GetPercent(int part) const { return m_percents[part]; }
    const CWndQuantityHistogram& GetWindow() const { return m_window; }
    CWndQuantityHistogram& GetWindow() { return m_window; }

protected:
    void _CreateClient();
    const CString& _Label(unsigned long value) const;
    static void _Label(CString& out, unsigned long value);
    void _ResetLabels() const { m_widestValue = -1; }
    int _SpaceLeft() const;
    int _SpaceBottom() const;
    void _UpdateMeasures(CDC& dc) const;
    void _UpdateAmmounts();

private:
    void InitialRange();
    void DrawLegend(CDC& dc, const CRect& band) const;

    // Painting measures and places the window: the caches below change while drawing.
    mutable CWndQuantityHistogram m_window;
    mutable CString m_labelBuffer;
    // Sums in 64 bits: many large counts overflow 32.
    int64_t m_amounts[3] = {0, 0, 0};
    int32_t m_percents[3] = {33, 33, 34};
    mutable int64_t m_widestValue = -1;
    mutable int32_t m_labelWidth = 0;
    mutable int32_t m_labelHeight = 0;
};

} // namespace MControls
