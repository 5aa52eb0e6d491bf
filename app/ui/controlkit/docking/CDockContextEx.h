#pragma once
// The dock context of every dialog bar: the standard drag, with the bar restored from its
// minimised state after docking changes, floating bars resized from their corners as well
// as their edges, and double-click docking that goes back to the side the bar came from.
// (Its namespace keeps it apart from the GUI framework's context of torn-off toolbars.)
#include "platform/mfc/CDockContext.h"

namespace controlkit {

class CDockContextEx : public CDockContext {
public:
    explicit CDockContextEx(CControlBar* bar);

    void StartDrag(CPoint point) override;
    // A floating bar's frame grabbed at the hit code (HTLEFT ... HTBOTTOMRIGHT, HTGROWBOX).
    virtual void StartResize(int hit, CPoint point);
    virtual void ToggleDocking();
    void EndDrag() override;
    // The loop of a drag or a resize: TRUE when it ended with the button released.
    BOOL TrackLoop();

    DWORD GetSavedAlignment() const { return m_saved_alignment; }
    bool IsResizing() const { return m_resizing; }
    int GetHitTest() const { return m_hit; }
    // The frame rectangle a resize has reached (screen).
    const CRect& GetResizeRect() const { return m_rectResize; }

protected:
    bool Track() override { return TrackLoop() != FALSE; }
    void Stretch(int edge, CPoint point);
    void EndResize();

    DWORD m_saved_alignment;
    bool m_resizing = false;
    int m_hit = 0;
    CRect m_rectResize{0, 0, 0, 0};
    CRect m_rectFrameBorders{0, 0, 0, 0};
};

} // namespace controlkit
