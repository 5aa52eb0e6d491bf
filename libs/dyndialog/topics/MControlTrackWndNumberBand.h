#pragma once
// A whole number picked from a band: the row shows a strip of consecutive numbers around an
// anchor, the value in full colour and the others faded, with arrow buttons for the ends and
// single steps. A click on a number chooses it without moving the strip, the arrows and the
// keys step and re-centre, the wheel scrolls the strip without changing the value, and a
// click on the value opens the edit box.
#include <list>
#include <vector>

#include "dyndialog/topics/MControlTrackWnd.h"

namespace MControls {

class HVN_DYNDIALOG_API MControlTrackWndNumberBand : public MControlTrackWndEdit<LONG> {
public:
    explicit MControlTrackWndNumberBand(MTopicPageBase* page);
    MControlTrackWndNumberBand(MTopicPageBase* page, LONG from, LONG to);
    // A copy lays its strip out afresh.
    MControlTrackWndNumberBand(const MControlTrackWndNumberBand& other);
    MControlTrackWndNumberBand& operator=(const MControlTrackWndNumberBand& other);

    // The value is clamped into the new band; nobody is told.
    void SetValueBand(LONG from, LONG to);
    void SetValueBand(LONG from, LONG to, LONG value);
    void GetValueBand(LONG& from, LONG& to) const;
    LONG GetValueBandFrom() const { return m_from; }
    LONG GetValueBandTo() const { return m_to; }
    // The numbers laid out by the last paint, left to right, drawn or not.
    std::vector<LONG> GetDisplayedNumbers();
    std::vector<CRect> GetDisplayedTextBoxes() const { return m_drawnBoxes; }
    LONG GetAnchor() const { return m_anchor; }
    // The arrow buttons (an empty one is absent): first, previous, next, last.
    CRect GetArrowRect(int which) const;

    void Draw(CDC& dc, const MDrawInfo& info) const override;
    bool StartTracking(UINT message, CPoint point) override;
    void StopTracking() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    using MControlTrackWndEdit<LONG>::OnMouseWheel;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    bool TraverseControl(UINT key, bool shift, bool control) override;
    // Ignored outside the band; a new value re-centres the strip. Nobody is told.
    void SetValue(LONG value) override;
    void OnValueChanged(LONG value) override;
    void OnValueChanging(LONG value) override;

protected:
    struct Box {
        LONG number = 0;
        CString text;
        int left = 0, right = 0;
        bool current = false;
        bool hot = false;
    };
    const std::list<Box>& _GetBoxes() const { return m_boxes; }
    void _ResetBoxes() const;
    bool _UpdateBoxes(int left, int right, int height) const;
    void _UpdateBoxes(CDC& dc, const MDrawInfo& info, int left, int right, int height) const;
    void _PickHot(CPoint point) const;
    void _DrawArrow(CDC& dc, const MDrawInfo& info, const CRect& r, bool left, bool bar) const;
    static COLORREF _ShadeColor(COLORREF a, COLORREF b);

private:
    void StripGeometry(int& left, int& right, int& top, int& bottom) const;
    bool InBand(LONG value) const { return value >= m_from && value <= m_to; }
    static bool OnArrow(const CRect& arrow, CPoint point);

    // The strip is a cache of the anchor, the band and the row's geometry, laid out by a paint.
    mutable std::list<Box> m_boxes;
    mutable Box* m_current = nullptr;
    mutable Box* m_anchorBox = nullptr;
    mutable Box* m_hot = nullptr;
    LONG m_anchor = 0;
    mutable int m_layoutLeft = -1, m_layoutRight = -1, m_layoutHeight = -1;
    mutable CRect m_first, m_previous, m_last, m_next;
    bool m_editing = false;
    mutable int m_mouseX = 0, m_mouseY = 0;
    mutable bool m_repick = false;
    mutable std::vector<CRect> m_drawnBoxes;
    std::vector<LONG> m_displayed;
    LONG m_from = 0;
    LONG m_to = 0;
};

} // namespace MControls
