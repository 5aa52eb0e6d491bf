#pragma once
// A tab control that paints its tabs and page frame with vertical gradients over a parent
// that paints its own gradient: rounded tabs from the XP face colour down to the shadow,
// the selected one larger, flat in the highlight colour and on top, and below them a page
// frame with rounded lower corners and an opening under the selected tab. Every change of
// the tab row asks the parent to repaint the strip behind it.
#include "guicontrols/GuiControlsExport.h"
#include "platform/mfc/AfxControls.h"

class HVN_GUI_API CGradientTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CGradientTabCtrl)
public:
    CGradientTabCtrl();
    ~CGradientTabCtrl() override;

    // 0 and 1: text of the selected and of another tab when highlighted; 2 and 3: their
    // text otherwise; 4: the outline. Shared by every control in the process; indexes from
    // 5 on are ignored.
    static void SetColor(UINT index, COLORREF colour);
    static COLORREF GetColor(UINT index);
    void SetUseGradient(bool use) { m_gradient_off = !use; }

    LONG InsertItem(int index, TCITEMW* item);
    LONG InsertItem(int index, LPCWSTR text);
    LONG InsertItem(int index, LPCWSTR text, int image);
    LONG InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param);
    LONG InsertItem(UINT mask, int index, LPCWSTR text, int image, LPARAM param, DWORD state, DWORD stateMask);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int SetCurSel(int index);

    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);

protected:
    void _InvalidateHeader();
    void _HilightItem(int index);
    void _DrawItem(CDC* dc, const TCITEMW& item, CRect rect);
    void _DrawDialogPlace(CDC* dc, const CRect& rect, int gapStart, int gapWidth);

    DECLARE_MESSAGE_MAP()

private:
    bool m_gradient_off = false;
    bool m_painting = false;
};
