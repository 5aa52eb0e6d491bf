#pragma once
// Mouse mode 9: supports added by clicking on the part in the view. Its sub-mode chooses the
// tool: 1 a point support at the click, 2 a line support along the clicked points (a right
// click finishes it), 3 a gusset between two clicks. A polyline in progress survives a
// camera mode taken over it and back.
#include "support/editing/modes/SupportPlacement.h"
#include "ui/mouse/picking/MousePick.h"

class MMouseSupport : public MMousePick {
public:
    static constexpr int kModeIndex = 9;
    enum SubMode : int { PointTool = 1, LineTool = 2, GussetTool = 3 };

    explicit MMouseSupport(CWnd* owner);

    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonUp(UINT flags, POINT point) override;
    // The hovered point is shown snapped; the overlay draws the rubber band to the cursor.
    void OnMove(UINT flags, POINT point) override;
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    // The tool's cursor (682 point, 206 line, 683 gusset) where the program has it, else the
    // arrow.
    void UpdateCursor(UINT flags, const POINT* point) override;
    // The cursor resource of a sub-mode; 0 for the arrow.
    static int CursorOf(int subMode);
    int GetModeIndex() const override { return kModeIndex; }

    // The click at a window point as the left button gives it: the part's point and the
    // triangle under it join the picks; false when the click hit nothing.
    bool PickAt(POINT point);
    SupportGeneration::SupportPlacement& Placement() { return m_placement; }

    // The picked points joined in order on the screen, each in a snap circle, and a line
    // from the last to the cursor; nothing before the first pick or the first move.
    void DrawRubberBand(CDC& dc);
    bool IsRubberBandPending() const { return m_rubberBandPending; }

private:
    // The picks go and the overlay forgets the cursor.
    void ClearPicks();

    SupportGeneration::SupportPlacement m_placement;
    bool m_rubberBandPending = false;
    POINT m_mouse{0, 0};
};

// Fills mode row 9 of the mouse-mode factory (an empty row when `install` is false).
void RegisterSupportPlacementMode(bool install);
// Starts mode 9 with the tool on the active view; false without a mouse manager.
bool StartSupportPlacement(int subMode);
