#pragma once
// Mouse mode 18 of the 2D support editor: support walls, contours, gussets and region
// polygons drawn on the current support surface. The tool kind chooses what the clicks make:
//   0, 1  one wall of kind 22 or 23 from the first to the second click
//   2     an open contour of walls (24, then 25) along the clicks, a right press ends it
//   3     a gusset from the first to the second click
//   4-6   a region polygon (reinforcement, advanced gusset, cross line), a right press ends it
//   7     a point support at the first click, its first rib toward the second
//   8     a rectangle contour between a press and a click (Shift: a square)
//   9     a circle contour of "m_edit2d_num_circle_segments" edges about the press
//   10    one wall of kind 22 centred on the first click, twice as long as the drag
//   11    "m_edit2d_num_reinforcement_corner_lines" such walls side by side
// Walls collect in the pending list and reach the surface at once with automatic apply, else
// when the dialog applies them; each change of the surface is one undoable step.
#include <cstdint>
#include <vector>

#include "support/SupportPlane.h"
#include "support/editing/edit2d/Edit2DTools.h"

class MSupport;
class MSupportSurface;

class MMouse2DLine : public Edit2D::MMouse2DEdit {
public:
    static constexpr int kModeIndex = 18;
    enum InputState : int16_t { Idle = 0, Collecting = 1, Finished = 2, FinishRequested = 3 };
    // Draw bits.
    static constexpr uint32_t kDrawPreviewLines = 0x02, kDrawCircle = 0x08, kDrawRectangle = 0x10,
                              kDrawPolyline = 0x20, kDrawRubberBand = 0x40;

    explicit MMouse2DLine(CWnd* owner);

    void OnActivate(bool active) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;

    void SetAutomaticApply(bool on) { m_autoApply = on; }
    bool GetAutomaticApply() const { return m_autoApply; }

    // After a wheel zoom: the rubber band starts at the last point's new pixel again.
    void UpdateLineAnchors(POINT cursor);
    // The pending walls into the current surface as one undoable step of the tool's kind;
    // false (nothing recorded) without a surface or without pending walls.
    bool ApplyPendingLines();
    void ClearLineInput();
    void DiscardPendingLines() { m_pending.clear(); }

    int16_t GetInputState() const { return m_state; }
    uint32_t GetDrawFlags() const { return m_draw; }
    const std::vector<Edit2D::ModelPoint>& GetPoints() const { return m_points; }
    const std::vector<SupportPlane>& GetPendingLines() const { return m_pending; }
    const std::vector<SupportPlane>& GetPreviewLines() const { return m_preview; }

    // The undo kind of a tool; 0 for none.
    static int32_t UndoKind(int tool);
    // The cursor resource of a tool; 0 for none. A tool whose cursor the resources lack shows
    // the arrow.
    static int CursorOf(int tool);
    int ToolCursor(int tool) const override { return CursorOf(tool); }
    // The wall between two model points, its ends truncated toward zero; false for one of no
    // length.
    static bool MakeNode(const Edit2D::ModelPoint& p, const Edit2D::ModelPoint& q, uint8_t kind, SupportPlane& out);
    // `count` walls of kind 22 centred on a, each from a - d to a + d (d = b - a), offset by
    // (i - (count - 1) / 2) · spacing along the left normal of d.
    static std::vector<SupportPlane> MakeLines(const Edit2D::ModelPoint& a, const Edit2D::ModelPoint& b, int count,
                                               float spacing);

private:
    MSupportSurface* Surface() const;
    void AppendClick(UINT flags, POINT point);
    void MakeSegments();
    void MakeContour();
    void MakeRegion();
    void PlaceElements();
    void MakeRectangle();
    void MakeCircle();
    void MakeCentredLines(int count, float spacing);
    void FinishLineInput();
    void AfterPending();
    void Commit(MSupportSurface& surface);
    void RequestOverlays();

    bool m_autoApply = true;
    int16_t m_state = Idle;
    uint32_t m_draw = 0;
    std::vector<Edit2D::ModelPoint> m_points;
    std::vector<SupportPlane> m_pending;
    std::vector<SupportPlane> m_preview;
    Edit2D::ModelPoint m_circleCentre{0, 0}, m_circleRim{0, 0};
    int16_t m_circleRadius = 0;
    Edit2D::ModelPoint m_corner1{0, 0}, m_corner2{0, 0};
    POINT m_bandStart{0, 0}, m_bandEnd{0, 0};
};

// Fills mode row 18 of the mouse-mode factory (clears it when `install` is false).
void RegisterLineMode(bool install);
