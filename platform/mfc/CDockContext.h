#pragma once
// Dragging a control bar with the mouse: the bar's dock context runs a loop of its own with
// the mouse captured, draws the rectangle the bar would take as a halftone frame on its
// frame window, and at the release docks the bar on the side dock bar it is over or floats
// it. Escape, the right button or the capture lost leave the bar where it was; Control held
// keeps it from docking.
#include "platform/mfc/CControlBar.h"

// A halftone frame in screen coordinates drawn on a window's client surface, the previous
// one erased as the next is drawn (the window's surface gets back what it had).
class HVN_PLATFORM_API CDragFrame {
public:
    explicit CDragFrame(CWnd* surface = nullptr) : m_surface(surface) {}
    ~CDragFrame() { Erase(); }
    CDragFrame(const CDragFrame&) = delete;
    CDragFrame& operator=(const CDragFrame&) = delete;

    void SetSurface(CWnd* surface);
    // A thickness of 0 only erases the previous frame.
    void Draw(const CRect& screenRect, CSize thickness);
    void Erase() { Draw(CRect(0, 0, 0, 0), CSize(0, 0)); }
    const CRect& Last() const { return m_last; }
    CSize LastThickness() const { return m_lastSize; }

private:
    CWnd* m_surface;
    CRect m_last{0, 0, 0, 0};
    CSize m_lastSize{0, 0};
};

class HVN_PLATFORM_API CDockContext {
public:
    explicit CDockContext(CControlBar* bar);
    virtual ~CDockContext() = default;
    CDockContext(const CDockContext&) = delete;
    CDockContext& operator=(const CDockContext&) = delete;

    // At the cursor (screen): the four rectangles the bar may take, then the loop until the
    // drag ends or is cancelled.
    virtual void StartDrag(CPoint point);
    virtual void Move(CPoint point);
    virtual void EndDrag();
    virtual void CancelLoop();
    // Escape cancels, Control toggles docking off while held.
    virtual void OnKey(UINT key, bool down);
    // The side dock bar the bar would dock on (its rectangle for the side's orientation
    // touching that bar), 0 when none; sets the bar found.
    DWORD CanDock();
    CDockBar* GetDockBar(DWORD style) const;
    bool IsDragging() const { return m_bDragging; }

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite = nullptr;
    CRect m_rectDragHorz, m_rectDragVert, m_rectFrameDragHorz, m_rectFrameDragVert;
    CPoint m_ptLast{0, 0};
    DWORD m_dwOverDockStyle = 0;
    DWORD m_dwStyle = 0;
    bool m_bForceFrame = false;
    bool m_bDragging = false;
    // Where the bar last docked on a side (its client coordinates there) and last floated.
    UINT m_uMRUDockID = 0;
    CRect m_rectMRUDockPos{0, 0, 0, 0};
    DWORD m_dwMRUFloatStyle = 0;
    CPoint m_ptMRUFloatPos{0, 0};

protected:
    void InitLoop();
    void CancelDrag();
    // Captured, until the drag ends: the answer is whether it ended with a drop.
    virtual bool Track();
    // The rectangle of the current state drawn (docked thin, floating thick).
    virtual void DrawFocusRect(bool removeRect = false);
    bool IsOverDockSide() const { return m_dwOverDockStyle != 0; }
    // The rectangle the bar takes for the state now (docked or floating, by orientation).
    CRect CurrentRect() const;

    CDragFrame m_frame;
};
