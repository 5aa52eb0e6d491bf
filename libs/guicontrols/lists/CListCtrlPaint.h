#pragma once
// Two thin layers under the library's list controls. CListCtrlForGradient lets a list live
// on a parent that paints its own background: after the list has painted, its rectangle is
// valid in the parent, so the parent's painting does not run over it. CListCtrlPaint adds
// a sort column, a sort direction and, optionally, a sort arrow painted into the header
// item of the sort column (after the header's own painting, through its custom draw).
#include <cstdint>

#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API CListCtrlForGradient : public CListCtrl {
    DECLARE_DYNAMIC(CListCtrlForGradient)
public:
    CListCtrlForGradient() = default;
    ~CListCtrlForGradient() override = default;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class HVN_GUI_API CListCtrlPaint : public CListCtrlForGradient {
public:
    static constexpr int kArrowWidth = 8;
    static constexpr int kArrowHeight = 8;

    CListCtrlPaint() = default;
    ~CListCtrlPaint() override = default;

    // Plain accessors: they do not repaint (see _InvalidateHeader).
    void SetSortingColumnNumber(unsigned column) { m_sortColumn = column; }
    unsigned GetSortColumn() const { return m_sortColumn; }
    bool GetSortOrder() const { return m_ascending; }
    void SetDrawSortingArrows(bool on) { m_drawSortingArrows = on; }
    bool GetDrawSortingArrows() const { return m_drawSortingArrows; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void _InvalidateHeader();
    // The arrow at (x, y), pointing up or down, at the right of the given box; its width,
    // or 0 (nothing drawn) when the box is narrower than the arrow.
    int _DrawArrow(CDC* dc, int x, int y, int width, int height, bool up, bool atRight);

    uint32_t m_reserved = 0;
    bool m_ascending = true;
    unsigned m_sortColumn = 0;
    int m_arrowWidth = kArrowWidth;
    int m_arrowHeight = kArrowHeight;
    bool m_drawSortingArrows = true;

private:
    // Repaints the sort column's header item with its arrow over the header's painting.
    void PaintSortItem(HWND header, HDC dc);
};
