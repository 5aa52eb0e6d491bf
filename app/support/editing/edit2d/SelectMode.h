#pragma once
// Mouse mode 21: support selection. In the 2D support editor walls and gussets of the
// current support surface are selected by a click (the nearest one toggles) or by a dragged
// box (every one crossing it becomes selected): tool kind 0 takes single walls, 1 whole
// chains, and each selection is one undoable step (110 single, 111 chains), hit or not.
// In the 3D view a click picks supports on the parts: tool kind 2 toggles the wall or the
// support mesh under the cursor, 3 the wall with its chain, 4 only makes the surface hit
// current. Moves reach the mode only during a drag.
#include <cstdint>

#include "support/editing/edit2d/Edit2DTools.h"

class MSupportSurface;
namespace PickQueries {
struct SupportPick;
}

class MMouse2DSelect : public Edit2D::MMouse2DEdit {
public:
    static constexpr int kModeIndex = 21;
    static constexpr int32_t kSingleKind = 110, kChainKind = 111;
    static constexpr uint32_t kDrawBox = 0x01;
    // A box narrower and lower than this many pixels counts as a click at its centre.
    static constexpr int kClickBox = 5;
    // The tool kinds of the 3D view.
    static constexpr int kViewItemTool = 2, kViewChainTool = 3, kViewSurfaceTool = 4;

    explicit MMouse2DSelect(CWnd* owner);

    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMove(UINT flags, POINT point) override;
    int GetModeIndex() const override { return kModeIndex; }
    // The sub-mode is the tool kind (the 3D view's manager sets it so).
    void SetSubMode(int subMode) override;
    int GetSubMode() const override { return m_tool; }
    void DrawOverlay(CorvanCore::IRenderingContext* context) override;
    // The chain tools' cursor and the single one.
    int ToolCursor(int tool) const override { return tool == 1 || tool == kViewChainTool ? 211 : 210; }

    uint32_t GetDrawFlags() const { return m_draw; }
    // Whether the selection changed since the last press.
    bool HasChanged() const { return m_changed; }

    // What a click in the 3D view does with the support found under it (`control`: Ctrl
    // held); whether the selection or the current surface changed.
    bool ApplyViewPick(const PickQueries::SupportPick& pick, bool control, POINT pixel);

private:
    void PickInView(UINT flags, POINT point);
    bool SelectAtPoint(POINT pixel);
    bool SelectInBox();

    uint32_t m_draw = 0;
    RECT m_box{0, 0, 0, 0};
    POINT m_press{0, 0};
    bool m_changed = true;
};

// Fills mode row 21 of the mouse-mode factory (clears it when `install` is false).
void RegisterSelectMode(bool install);

// Mode 21 with a tool kind of the 3D view made active in the application's mouse manager.
bool StartSupportSelection(int toolKind);
// What the support select tools show: 0 when mode 21 is not the application's active mode,
// else 1 for tool kinds 0 and 2, 2 for the chain kinds 1 and 3, 3 for any other.
int GetSelectToolState();

// The support meshes' selection as the undoable selection operation reaches it (surface by
// index, kind 0 a mesh item by index, 1 the volume mesh, 2 the thickness mesh).
void InstallSupportMeshSelection(bool install);
