#pragma once
// Mouse mode 17 of the 2D support editor: walls of the current support surface cut away
// inside a dragged box (tool kind 0) or a clicked polygon that a right press closes and
// applies (tool kind 1). Each cut is one undoable step (121 the box, 424 the polygon).
#include <cstdint>
#include <vector>

#include "support/editing/edit2d/Edit2DTools.h"

class MSupport;

class MMouse2DCut : public Edit2D::MMouse2DEdit {
public:
    static constexpr int kModeIndex = 17;
    static constexpr int32_t kBoxKind = 121, kPolygonKind = 424;
    // Draw bits.
    static constexpr uint32_t kDrawBox = 0x01, kDrawPolygon = 0x02, kDrawRubberBand = 0x04;

    explicit MMouse2DCut(CWnd* owner);

    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    // The editor passes every right press here, active or not: a pending polygon is cut.
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    // The box's cursor and the polygon's.
    int ToolCursor(int tool) const override { return tool == 1 ? 5826 : 208; }

    uint32_t GetDrawFlags() const { return m_draw; }
    const RECT& GetBox() const { return m_box; }
    const std::vector<Edit2D::ModelPoint>& GetVertices() const { return m_vertices; }

    // The box (pixels) cut in one step; false without a current surface or when nothing was
    // cut.
    bool ApplyCutBox();
    // The vertices closed and cut in one step, then emptied; false when nothing was cut.
    bool ApplyCutPolygon();

private:
    void AfterCut();

    uint32_t m_draw = 0;
    Edit2D::ModelPoint m_dragStart{0, 0};
    RECT m_box{0, 0, 0, 0};
    std::vector<Edit2D::ModelPoint> m_vertices;
    POINT m_bandStart{0, 0}, m_bandEnd{0, 0};
};

// Fills mode row 17 of the mouse-mode factory (clears it when `install` is false).
void RegisterCutMode(bool install);
