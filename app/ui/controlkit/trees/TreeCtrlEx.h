#pragma once
// A tree with several selected items (Ctrl toggles, Shift picks a range among siblings),
// its own arrow keys, label editing on a second click, and dragging of the whole
// selection. The parent takes part through WM_NOTIFY records (NMTREEVIEWW) with the codes
// below: it decides what may be dragged and where it may go, and hears of the drop and of
// every selection change.
#include <vector>

#include "platform/mfc/AfxControls.h"

class CTreeCtrlEx : public CTreeCtrl {
public:
    // Codes of the notifications to the parent.
    static constexpr int kCanDrag = -500;         // answer non-zero to allow
    static constexpr int kCanDrop = -501;         // answer non-zero to allow
    static constexpr int kDropped = -502;         // itemNew: the target
    static constexpr int kSelectionChanged = -503; // action: by mouse; ptDrag: the cursor
    // A plain left press on an item's check box; answer non-zero to take the click (the
    // selection then stays as it is). ptDrag: the point.
    static constexpr int kCheckBoxClicked = -504;
    static constexpr UINT kScrollTimer = 0x7E51;
    static constexpr int kScrollMargin = 10;
    static constexpr UINT kFirstInterval = 500;
    static constexpr UINT kRepeatInterval = 250;
    static constexpr UINT kCopyCursor = 1335;
    static constexpr COLORREF kDragMask = RGB(255, 0, 255);

    void SelectOnly(HTREEITEM item);
    void SelectToggle(HTREEITEM item);
    // From the anchor to item among the anchor's siblings; nothing under another parent.
    void SelectRange(HTREEITEM item);
    void ClearSelection();

    const std::vector<HTREEITEM>& GetSelection() const { return m_selection; }
    bool IsSelected(HTREEITEM item) const;
    HTREEITEM GetCaret() const { return m_caret; }
    HTREEITEM GetAnchor() const { return m_anchor; }

    bool IsDragging() const { return m_dragging; }
    // The composed picture of the dragged items (valid while dragging) and where the
    // cursor holds it, in client coordinates of its top-left corner.
    CImageList& GetDragImage() { return m_dragImage; }
    CPoint GetDragImageOrigin() const { return m_dragOrigin; }
    // The font the control draws its labels with.
    HFONT GetDrawingFont() const;
    UINT GetScrollInterval() const { return m_scrollInterval; }
    bool IsScrollTimerRunning() const { return m_scrollTimer != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The parent's answer to a notification about item.
    LRESULT Notify(int code, HTREEITEM item, UINT action = 0, CPoint point = CPoint(0, 0));

private:
    void Add(HTREEITEM item);
    void Remove(HTREEITEM item);
    void SelectionChanged(bool byMouse);
    void SelectVisible(HTREEITEM item, bool extend);
    bool OnKey(UINT key);
    void BeginDrag(CPoint point);
    void DragMove(CPoint point);
    void EndDrag(bool drop);
    void OnScrollTimer();
    void StopScrollTimer();
    bool InScrollMargin(CPoint point) const;

    std::vector<HTREEITEM> m_selection;
    HTREEITEM m_caret = nullptr;
    HTREEITEM m_anchor = nullptr;
    bool m_changed = false;
    bool m_byMouse = false;
    bool m_pressed = false;
    bool m_dragging = false;
    CPoint m_down{0, 0};
    UINT_PTR m_scrollTimer = 0;
    UINT m_scrollInterval = kFirstInterval;
    CImageList m_dragImage;
    CPoint m_dragOrigin{0, 0};
    CPoint m_dragHotSpot{0, 0};
};
